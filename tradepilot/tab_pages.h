// TabPage: what the pages of the view's tab share.  OrderLogManager (order
// progress), StrategyManager (strategies and account groups) and ConfigDlg
// (settings) are the tab's pages, in order_log_manager.h, strategy_manager.h
// and config_dlg.h.
//
// Each is a child window of the view, made from its dialog template, that the
// view creates, shows, hides, lays out and destroys.  The view owns the pages.  UI thread only.
#ifndef TRADEPILOT_TAB_PAGES_H_
#define TRADEPILOT_TAB_PAGES_H_

#include "winport/ui/window.h"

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

 protected:
  // Makes what the page holds once its window exists; false fails the creation.
  virtual bool OnCreatePage() { return true; }

 private:
  const winport::UINT template_id_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TAB_PAGES_H_
