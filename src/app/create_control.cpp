/*
 * Resolves the main window's layout tags. A tag in the table either names a registered control
 * class, built through ControlFactory, or a skin layout file, built by a nested SkinLoader. The
 * nested loader resolves the tags inside that layout through this same function, so layouts can
 * embed one another. Lookup walks the table in order, ignores case and uses the first match.
 */
#include "app/create_control.h"

#include <QWidget>

#include "ui/control_factory.h"
#include "ui/skin_loader.h"

namespace tr527 {

const std::vector<MainControlTag>& MainControlTags() {
  // Built once on first use. Each entry here sets either a class name or a layout file, never
  // both.
  static const std::vector<MainControlTag> tags = {
      {"CircleProgress", "CCircleProgressUI", nullptr},
      {"SelectPanel", "CSelectPanelUI", nullptr},
      {"DeviceKeyButton", "CDeviceKeyButtonUI", nullptr},
      {"HandImgButton", "CHandImgButtonUI", nullptr},
      {"AudioRecord", "CAudioRecordUI", nullptr},
      {"HandImgSelectButton", "CHandImgSelectButtonUI", nullptr},
      {"RedioMacroButton", "CRedioMacroButtonUI", nullptr},
      {"ComboEditContainerElement", "CComboEditContainerElementUI", nullptr},
      {"QuilletMousePadDevice", "CQuilletMousePadDevice", nullptr},
      {"QuilletHS6533Device", "CQuilletHS6533Device", nullptr},
      // Keyboard and mouse pages are containers of the base device class.
      {"QuilletMouseDevice", "CQuilletUSBDevice", nullptr},
      {"QuilletKeyboardDevice", "CQuilletUSBDevice", nullptr},
      {"DeviceProfile", "CDeviceProfileUI", nullptr},
      {"DeviceOption", "CDeviceOptionUI", nullptr},
      {"MpDevicePower", "CMpDevicePowerUI", nullptr},
      {"LightControl", "CLightControlUI", nullptr},
      {"MagicControl", "CMagicControlUI", nullptr},
      {"Voice6533Control", "CVoice6533ControlUI", nullptr},
      {"KeySetControl", "CKeySetControlUI", nullptr},
      {"ShootControl", "CShootControlUI", nullptr},
      {"DeviceProfileUI", nullptr, "XML/CustomControlXML/DeviceProfile.ui"},
      {"LightSetControlUI", nullptr, "XML/CustomControlXML/LightControl.ui"},
      {"Voice6533SetControlUI", nullptr, "XML/CustomControlXML/Voice6533Control.ui"},
      {"MagicSetControlUI", nullptr, "XML/CustomControlXML/MagicControl.ui"},
      {"KeySetControlUI", nullptr, "XML/CustomControlXML/KeySetControl.ui"},
      {"MacroSetControlUI", nullptr, "XML/CustomControlXML/MacroControl.ui"},
      {"ShootKeySetControlUI", nullptr, "XML/CustomControlXML/ShootControl.ui"},
      {"VirtualSetControlUI", nullptr, "XML/CustomControlXML/VirtualSet.ui"},
  };
  return tags;
}

QWidget* CreateMainControl(const QString& tag, QWidget* parent) {
  for (const MainControlTag& t : MainControlTags()) {
    if (tag.compare(QLatin1String(t.tag), Qt::CaseInsensitive) != 0) continue;
    // A class name takes precedence; otherwise the entry's layout file is loaded.
    if (t.className) return ui::ControlFactory::Instance().Create(t.className, parent);
    // An embedded layout is built by a loader of its own: the outer load is still running.
    ui::SkinLoader nested;
    // Tags inside the embedded layout come back here, so nested layouts resolve with the same
    // table.
    nested.SetCreateControl(CreateMainControl);
    return nested.LoadLayout(QLatin1String(t.layoutFile), parent);
  }
  // Tags not in the table give nullptr.
  return nullptr;
}

}  // namespace tr527
