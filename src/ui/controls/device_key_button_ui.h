#pragma once
// "DeviceKeyButton": the picture of one key of a device, with its caption, its LED's
// colour (tint colour, brightness, tint on), the key-set and key-unset marks of the key
// page, and the area-selected flag that a select panel sets.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <cstdint>

namespace tr527::ui {

class CDeviceKeyButtonUI : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString lightimage READ LightImage WRITE SetLightImage)
  Q_PROPERTY(QString keysetimage READ KeySetImage WRITE SetKeySetImage)
  Q_PROPERTY(QString keyunsetimage READ KeyUnsetImage WRITE SetKeyUnsetImage)
  Q_PROPERTY(QString gmnametextcolor READ GmNameTextColor WRITE SetGmNameTextColor)
 public:
  explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);

  QString LightImage() const { return lightImage_; }
  void SetLightImage(const QString& image);
  QString KeySetImage() const { return keySetImage_; }
  void SetKeySetImage(const QString& image);
  QString KeyUnsetImage() const { return keyUnsetImage_; }
  void SetKeyUnsetImage(const QString& image);
  // Parsed ("#" optional) and kept; not drawn.
  QString GmNameTextColor() const { return gmNameText_; }
  void SetGmNameTextColor(const QString& colour);
  uint32_t GmNameColourValue() const { return gmNameColour_; }

  // The LED as the previews give it: tint = red | blue << 8 | green << 16.
  void SetLightColour(uint32_t tint, uint8_t brightness, bool tintOn);
  uint32_t TintColour() const { return tint_; }
  uint8_t Brightness() const { return brightness_; }
  bool TintOn() const { return tintOn_; }
  // The colour the light is drawn in: the tint scaled by the brightness.
  QColor LightColour() const;

  void SetKeySetImageHidden(bool hidden);
  bool KeySetImageHidden() const { return keySetHidden_; }
  void SetKeyUnsetImageHidden(bool hidden);
  bool KeyUnsetImageHidden() const { return keyUnsetHidden_; }

  void SetAreaSelected(bool selected);
  bool IsAreaSelected() const { return areaSelected_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString lightImage_;
  QString keySetImage_;
  QString keyUnsetImage_;
  QString gmNameText_;
  bool tintOn_ = false;
  uint32_t tint_ = 255;
  uint8_t brightness_ = 200;
  bool keySetHidden_ = true;
  bool keyUnsetHidden_ = true;
  bool areaSelected_ = false;
  // Kept for the key page's look; not drawn.
  uint32_t gmNameColour_ = 0xFF000000;
  int32_t otherColour_ = -1;
  uint32_t accentColour_ = 0xFF0099FF;
  int spare_ = 0;
};

}  // namespace tr527::ui
