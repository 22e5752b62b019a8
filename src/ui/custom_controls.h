#pragma once
// The program's own control classes, registered under their class names so layouts can
// create them. Classes whose behaviour belongs to later pages are plain subclasses of
// their base control until then.

#include "ui/controls/audio_record_ui.h"
#include "ui/controls/chart_view_ui.h"
#include "ui/controls/circle_progress_ui.h"
#include "ui/controls/color_palette_ui.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/device_option_ui.h"
#include "ui/controls/device_power_ui.h"
#include "ui/controls/device_profile_ui.h"
#include "ui/controls/hand_img_button_ui.h"
#include "ui/controls/hand_img_select_button_ui.h"
#include "ui/controls/light_control_ui.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/controls/recoil_pattern_ui.h"
#include "ui/controls/redio_macro_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/controls/shoot_control_ui.h"
#include "ui/controls/voice6533_control_ui.h"
#include "ui/controls/wnd_ui.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace tr527::ui {

class CCloudShareListItemUI : public QWidget {
  Q_OBJECT
 public:
  explicit CCloudShareListItemUI(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CUpdateInfoListItemUI : public QWidget {
  Q_OBJECT
 public:
  explicit CUpdateInfoListItemUI(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CComboEditContainerElementUI : public QWidget {
  Q_OBJECT
 public:
  explicit CComboEditContainerElementUI(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CMacroControlUI : public QWidget {
  Q_OBJECT
 public:
  explicit CMacroControlUI(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CKeySetControlUI : public QWidget {
  Q_OBJECT
 public:
  explicit CKeySetControlUI(QWidget* parent = nullptr) : QWidget(parent) {}
};

// Device pages: containers the device models draw into through their views.
class CQuilletUSBDevice : public QWidget {
  Q_OBJECT
 public:
  explicit CQuilletUSBDevice(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CQuilletMousePadDevice : public QWidget {
  Q_OBJECT
 public:
  explicit CQuilletMousePadDevice(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CQuilletHS6533Device : public QWidget {
  Q_OBJECT
 public:
  explicit CQuilletHS6533Device(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace tr527::ui
