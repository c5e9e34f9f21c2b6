/*
 * Keeps the state of a tab strip, check box, combo and edit field. Calls by dispatch id read or
 * change that state; the User methods change it as a person's action would and fire events as
 * well. An id that a control does not handle is ignored, or answered with nullopt on a property
 * read.
 */
#include "terminal/controls/vq_controls.h"

namespace terminal {

using winport::Variant;
using winport::VariantToInt;

Variant VQTab::OnInvoke(int id, const std::vector<Variant>& args) {
  if (id == dispid::kTabSetCaption && args.size() >= 2) {
    const auto index = VariantToInt(args[0]);
    if (index >= 0 && index < 64) {  // a tab control holds a handful of tabs
      // Captions may arrive in any order: index 3 on an empty list grows it to four, the first
      // three blank.
      if (captions_.size() <= static_cast<std::size_t>(index)) captions_.resize(static_cast<std::size_t>(index) + 1);
      captions_[static_cast<std::size_t>(index)] = winport::VariantToString(args[1]);
    }
  } else if (id == dispid::kTabSelect && !args.empty()) {
    selected_ = static_cast<int>(VariantToInt(args[0]));
  }
  return {};
}

void VQTab::UserSelect(int index) {
  // Fired before selected_ changes, so a handler still finds the old tab there.
  FireEvent(dispid::kTabChanging, {Variant(std::int64_t{index})});
  selected_ = index;
  FireEvent(dispid::kTabSelected, {Variant(std::int64_t{index})});
}

void VQCheckBox::UserClick() {
  // A radio button stays on when clicked again; a check box flips, which needs state_ to be 0 or
  // 1.
  state_ = IsRadio() ? 1 : 1 - state_;
  FireEvent(dispid::kClick);
}

std::optional<Variant> VQCheckBox::OnGetProperty(int id) {
  if (id == dispid::kCheckGet) return Variant(std::int64_t{state_});
  return std::nullopt;
}

void VQCheckBox::OnSetProperty(int id, const Variant& value) {
  if (id == dispid::kCheckSet) state_ = VariantToInt(value) != 0 ? 1 : 0;
}

void VQCombo::Clear() {
  items_.clear();
  selected_ = -1;
}

void VQCombo::UserSelect(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  selected_ = index;
  FireEvent(SelectionEvent(), {Variant(std::int64_t{index})});
}

std::optional<Variant> VQCombo::OnGetProperty(int id) {
  if (id == dispid::kComboSelGet) return Variant(std::int64_t{selected_});
  if (id == dispid::kText) {
    // UserSelect, OnSetProperty and Clear keep selected_ at -1 or a valid index, which this lookup
    // relies on.
    return Variant(selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : std::string());
  }
  return std::nullopt;
}

void VQCombo::OnSetProperty(int id, const Variant& value) {
  if (id != dispid::kComboSelSet) return;
  const auto index = VariantToInt(value);
  // An index outside the list clears the selection: with three items, 3 gives -1.
  selected_ = index >= 0 && static_cast<std::size_t>(index) < items_.size() ? static_cast<int>(index) : -1;
}

Variant VQCombo::OnInvoke(int id, const std::vector<Variant>& args) {
  if (id == dispid::kComboAddItem && !args.empty()) {
    AddItem(winport::VariantToString(args[0]));
    return Variant(std::int64_t(items_.size()) - 1);
  }
  if (id == dispid::kComboClear) Clear();
  return {};
}

std::optional<Variant> VQEdit::OnGetProperty(int id) {
  if (id == dispid::kText) return Variant(text());
  return std::nullopt;
}

void VQEdit::OnSetProperty(int id, const Variant& value) {
  if (id == dispid::kText) set_text(winport::VariantToString(value));
}

}  // namespace terminal
