#pragma once
// CMpDevicePowerUI ("MpDevicePower"): a device's power widget, one page of the power
// container. Children from its layout: "device_power_Layout" (everything below),
// "device_power_value" (percentage), "device_wuxian_logo" (wireless mark),
// "device_Power_progress" (battery bar; its value is the part used up),
// "device_power_status" (powered, charging or on battery) and "device_phone_type" (the
// phone on a mousepad's charger).

#include <QPointer>
#include <QString>
#include <QWidget>

#include "devices/device_views.h"

class QLabel;
class QProgressBar;

namespace tr527::ui {

class CMpDevicePowerUI : public QWidget, public PowerIndicator {
  Q_OBJECT
 public:
  explicit CMpDevicePowerUI(QWidget* parent = nullptr);

  void SetKind(int kind, int value);
  int Kind() const { return kind_; }
  int Value() const { return value_; }
  // "device_power_Layout" shown or hidden.
  void ShowPower(bool show);
  // Shows a power block: its first 64 bytes, fewer padded with 0. Nothing happens until
  // all six children exist.
  void ShowPowerBlock(const uint8_t* block, size_t length) override;
  void SetBatteryPowered(bool powered) override { ShowPower(powered); }
  // Blocks shown so far.
  int BlocksShown() const { return blocksShown_; }

  // The background a child was given, "file='…'" as the layouts name images ("" none).
  static QString BackgroundOf(const QWidget* child);

 signals:
  // Message 3329 to the owner window, with byte 4 of each block shown.
  void powerReport(int wParam);

 protected:
  // Activating the widget raises "selectchanged".
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FindChildren();
  static void SetBackground(QLabel* label, const QString& description, bool beside);

  int kind_ = 0;
  int value_ = 0;
  int blocksShown_ = 0;
  QPointer<QWidget> layout_;
  QPointer<QLabel> value_label_;
  QPointer<QLabel> wireless_;
  QPointer<QProgressBar> progress_;
  QPointer<QLabel> status_;
  QPointer<QLabel> phone_;
};

}  // namespace tr527::ui
