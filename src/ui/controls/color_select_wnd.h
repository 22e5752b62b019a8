#pragma once
// The colour dialog ("PalletDialog"): a colour wheel, red/green/blue fields, 20 preset colours
// and 20 places for colours the user collects, kept in the palette file between uses.
// Run it modally; result 1 means the colour was taken (GetColour), 0 cancelled.

#include <QDialog>
#include <QRect>
#include <cstdint>
#include <string>

#include "lighting/palette_file.h"

class QScreen;

namespace tr527::ui {

class CColorPaletteUI;

class CColorSelectWnd : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kLayoutFile = "XML/PalletDialog.ui";
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 572;

  // The palette file at its usual places unless others are given (tests).
  explicit CColorSelectWnd(QWidget* owner = nullptr, std::string paletteFile = {},
                           std::string shippedFile = {});

  void SetColour(uint32_t argb);
  uint32_t GetColour() const { return result_; }
  uint32_t CurrentColour() const { return current_; }
  void EnableMultiColourOption(bool enabled);
  bool MultiColour() const { return multiColour_; }
  // 48, 72, 96, 120, 144, 168 or 192; anything else is refused and 96 used.
  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }
  // The window moved to a screen of another pixel density: the new DPI and the place the
  // window takes there.
  void ApplyDpiChange(int dpi, const QRect& suggested);
  // Where the dialog goes on `screen`: where it is, pushed inside the screen's free area.
  QRect SuggestedRect(const QScreen& screen) const;
  int PresetIndex() const { return presetIndex_; }
  int CollectedIndex() const { return collectedIndex_; }

  // What the user does (public for tests).
  void ClickPreset(int n);
  void ClickCollected(int n);
  void TakeEditedColour();  // focus left one of the three fields
  void TakePaletteColour();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* Control(const QString& name) const;
  void ConnectWindowButtons();
  void ShowZoomButtons();
  void FollowScreen(QScreen* screen);
  void WatchScreen(QScreen* screen);
  void ReadPalette();
  void ShowColour(uint32_t c, bool inPalette, bool inEdits);
  void AfterColourChange();
  void WritePresets();
  void WriteCollected();
  void SetMultiColourFlag(bool on);

  PaletteFile file_;
  CColorPaletteUI* palette_ = nullptr;
  uint32_t current_ = 0xFFFFFFFFu;
  uint32_t result_ = 0xFFFFFFFFu;
  int dpi_ = 96;
  int presetIndex_ = 4;
  int collectedIndex_ = 0;
  bool multiColour_ = false;
  bool screenFollowed_ = false;
  QMetaObject::Connection screenScale_;
};

}  // namespace tr527::ui
