// The three pages of the view's tab: OrderLogManager (order progress),
// StrategyManager (strategies and account groups) and ConfigDlg (settings).
//
// Each is a child window of the view, made from its dialog template, that the
// view creates, shows, hides, lays out and destroys.  They hold what the view
// asks of them: the colour refresh and, for StrategyManager, which editor
// shows and whether it has unsaved changes.  The view owns the pages.  UI thread only.
#ifndef TRADEPILOT_TAB_PAGES_H_
#define TRADEPILOT_TAB_PAGES_H_

#include "winport/window.h"

namespace tradepilot {

class TabPage : public winport::Window {
 public:
  explicit TabPage(winport::UINT template_id) : template_id_(template_id) {}
  ~TabPage() override;

  // Creates the page's window, hidden, as a child of `parent`.
  bool CreatePage(winport::HWND parent, const winport::RECT& rect);
  winport::UINT template_id() const { return template_id_; }

  // Calls the colour-refresh method of the page's terminal controls.
  virtual void RefreshColors() {}

 private:
  const winport::UINT template_id_;
};

class OrderLogManager : public TabPage {
 public:
  static constexpr winport::UINT kTemplateId = 14009;
  OrderLogManager() : TabPage(kTemplateId) {}
};

class StrategyManager : public TabPage {
 public:
  static constexpr winport::UINT kTemplateId = 14010;
  static constexpr int kStrategyEditor = 1;
  static constexpr int kGroupEditor = 2;
  StrategyManager() : TabPage(kTemplateId) {}

  // Which editor shows (kStrategyEditor, else the account-group editor) and
  // whether it holds changes not yet saved; the editors report both.
  int editor_selector() const { return editor_selector_; }
  bool editor_changed() const { return editor_changed_; }
  void SetEditorState(int selector, bool changed) {
    editor_selector_ = selector;
    editor_changed_ = changed;
  }

 private:
  int editor_selector_ = kStrategyEditor;
  bool editor_changed_ = false;
};

class ConfigDlg : public TabPage {
 public:
  static constexpr winport::UINT kTemplateId = 14011;
  ConfigDlg() : TabPage(kTemplateId) {}
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TAB_PAGES_H_
