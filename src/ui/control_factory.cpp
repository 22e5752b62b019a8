/*
 * Keeps one process-wide table from class names to functions that build widgets, so a layout can
 * ask for a custom control by name. Lookups lower-case the name, so any spelling in any case finds
 * the same creator, while the list of names keeps the spelling that was registered first.
 * RegisterCustomControls fills the table at start-up, one entry per control class, named after the
 * C++ class itself.
 */
#include "ui/control_factory.h"

#include "ui/custom_controls.h"

namespace tr527::ui {

ControlFactory& ControlFactory::Instance() {
  static ControlFactory factory;
  return factory;
}

// Registering a name again, in any case, replaces its creator but adds no second entry to names_.
void ControlFactory::RegistControl(const QString& className, Creator creator) {
  const QString key = className.toLower();
  if (!creators_.contains(key)) names_.append(className);
  creators_.insert(key, std::move(creator));
}

QWidget* ControlFactory::Create(const QString& className, QWidget* parent) const {
  const auto it = creators_.constFind(className.toLower());
  // An unknown name yields nullptr, not an error.
  if (it == creators_.constEnd()) return nullptr;
  return (*it)(parent);
}

bool ControlFactory::Has(const QString& className) const {
  return creators_.contains(className.toLower());
}

QStringList ControlFactory::ClassNames() const { return names_; }

namespace {

template <typename T>
void Register(ControlFactory& f, const char* className) {
  f.RegistControl(QString::fromLatin1(className), [](QWidget* parent) { return new T(parent); });
}

}  // namespace

void RegisterCustomControls() {
  ControlFactory& f = ControlFactory::Instance();
#define REG(Name) Register<Name>(f, #Name)
  REG(CCircleProgressUI);
  REG(CChartViewUI);
  REG(CWndUI);
  REG(CSelectPanelUI);
  REG(CDeviceKeyButtonUI);
  REG(CCloudShareListItemUI);
  REG(CUpdateInfoListItemUI);
  REG(CDeviceOptionUI);
  REG(CMpDevicePowerUI);
  REG(CComboEditContainerElementUI);
  REG(CHandImgButtonUI);
  REG(CHandImgSelectButtonUI);
  REG(CRedioMacroButtonUI);
  REG(CAudioRecordUI);
  REG(CLightControlUI);
  REG(CColorPaletteUI);
  REG(CMacroControlUI);
  REG(CKeySetControlUI);
  REG(CDeviceProfileUI);
  REG(CShootControlUI);
  REG(CRecoilPatternUI);
  REG(CMagicControlUI);
  REG(CVoice6533ControlUI);
  REG(CQuilletUSBDevice);
  REG(CQuilletMousePadDevice);
  REG(CQuilletHS6533Device);
#undef REG
}

}  // namespace tr527::ui
