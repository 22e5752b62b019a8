#pragma once
// The main window: the hub that owns the device slots, pages and workers. This shell
// loads "XML_MAIN", applies the stored language and shows the window.

#include <memory>

#include "app/language_controller.h"
#include "app/settings_store.h"
#include "ui/skin_window.h"

namespace tr527 {

class CMainWnd : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 640;

  explicit CMainWnd(LanguageStore* store = nullptr, QWidget* parent = nullptr);
  ~CMainWnd() override;

  LanguageController& Languages() { return *languages_; }
  void Notify(ui::TNotifyUI& msg) override;
  // Restore, raise and activate (the instance message).
  void BringToFront();

 protected:
  void InitWindow() override;

 private:
  void RefreshTexts();

  std::unique_ptr<SettingsLanguageStore> ownStore_;
  std::unique_ptr<LanguageController> languages_;
};

}  // namespace tr527
