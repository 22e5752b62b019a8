#pragma once
// The skin panel ("skin.xml"): a pop-up under the main window's skin button with the
// pictures of the set, plain colours, the user's own picture and a reset. Every choice is
// broadcast to the windows that show the background; pictures are also stored in
// "main.ini". The panel deletes itself when it closes (a click elsewhere closes it).

#include <QPointer>

#include "app/skin_image_store.h"
#include "ui/skin_observer.h"
#include "ui/skin_window.h"

namespace tr527 {

class CSkinFrame : public ui::SkinWindow {
  Q_OBJECT
 public:
  // `current` marks the choice shown now.
  CSkinFrame(QWidget* parentWindow, QWidget* button, ui::ObserverImpl& subject,
             SkinImageStore store, ui::SkinChangedParam current);

  // Builds the panel from its layout and places it under the button; false when the
  // layout cannot be loaded.
  bool Open();
  void Notify(ui::TNotifyUI& msg) override;

 protected:
  void InitWindow() override;
  bool event(QEvent* event) override;

 private:
  void ChooseCustomPicture();
  void Announce(const ui::SkinChangedParam& param);
  void MarkCurrent();
  void ShowTab(int page);

  QPointer<QWidget> parentWindow_;
  QPointer<QWidget> button_;
  ui::ObserverImpl& subject_;
  SkinImageStore store_;
  ui::SkinChangedParam current_;
  bool inDialog_ = false;
};

}  // namespace tr527
