#pragma once
// One row of the settings window's update list: tick box with the name, installed and new
// version, the state text, and a progress bar while the package downloads or installs.

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;

namespace tr527 {

class CUpdateInfoListItemUI : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 40;
  static constexpr const char* kLayout = "XML/CustomControlXML/device_Update_list_item.ui";

  explicit CUpdateInfoListItemUI(QWidget* parent = nullptr);

  // Row states 0-8; setting the state the row has does nothing.
  void SetState(int state);
  int State() const { return state_; }
  static QString StateTextId(int state);

  void SetName(const QString& name);
  void SetOldVersion(const QString& text);
  // Hidden when empty.
  void SetNewVersion(const QString& text);
  void SetPercent(int percent);
  int Percent() const { return percent_; }

  bool Ticked() const;
  void SetTicked(bool ticked);
  void SetTickEnabled(bool enabled);
  bool TickEnabled() const;

  QCheckBox* CheckBox() const { return check_; }

  // Registers this class with the control factory (replacing any stand-in).
  static void Register();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ApplyColours();

  QCheckBox* check_ = nullptr;
  QLabel* oldRev_ = nullptr;
  QLabel* newRev_ = nullptr;
  QLabel* arrow_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* ing_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* value_ = nullptr;
  QLabel* ok_ = nullptr;
  int state_ = -1;
  int percent_ = 0;
  bool hovered_ = false;
};

}  // namespace tr527
