#pragma once
// The modal message box ("XML_MSG"): a title, a text (or a text id), a confirm button and
// optionally a cancel button.

#include "ui/skin_window.h"

class QEventLoop;

namespace tr527 {

class CMsgWnd : public ui::SkinWindow {
  Q_OBJECT
 public:
  explicit CMsgWnd(QWidget* parent = nullptr);

  // One of 48, 72, 96, 120, 144, 168, 192; anything else is reported and taken as 96.
  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }
  // Runs until the box is closed: 1 for "confirm_btn", 0 for "cancel_btn"/"closebtn" and
  // for a close from the window manager.
  int ShowModal();
  void Notify(ui::TNotifyUI& msg) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 signals:
  void shown();

 private:
  void Finish(int result);

  int dpi_ = 96;
  int result_ = 0;
  bool done_ = false;
  QEventLoop* loop_ = nullptr;
};

// Returns 1 for confirm, 0 otherwise. `buttons` 0: confirm only; 1: confirm and cancel.
int ShowMessageBox(QWidget* parent, const QString& title, const QString& text, int dpi,
                   bool textIsId, int buttons);

}  // namespace tr527
