/*
 * Builds a two-file skin in a temporary folder and loads its page through a SkinLoader that uses
 * CreateMainControl. Control tags are matched whatever their case, a tag whose layout file exists
 * has that layout embedded, and a tag whose layout file is absent produces no widget. Finally,
 * every MainControlTags entry that has a class name must be registered with the control factory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <fstream>

#include "app/create_control.h"
#include "base/environment_paths.h"
#include "ui/control_factory.h"
#include "ui/custom_controls.h"
#include "ui/skin_loader.h"

namespace tr527 {
namespace {

TEST(CreateControl, TagsAndEmbeddedLayoutsWhateverTheirCase) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("skin/XML/CustomControlXML");
  // The layout file for the profile control; its inner label must show up in the loaded page.
  std::ofstream(dir.filePath("skin/XML/CustomControlXML/DeviceProfile.ui").toStdString())
      << R"(<ui version="4.0"><widget class="QWidget" name="DeviceProfileItem"><layout class="QVBoxLayout" name="l">
<item><widget class="QLabel" name="inner"/></item></layout></widget></ui>)";
  // The tags use case different from the registered names, and LightSetControlUI has no layout
  // file in this skin.
  std::ofstream(dir.filePath("skin/page.ui").toStdString())
      << R"(<ui version="4.0"><widget class="QWidget" name="root"><layout class="QVBoxLayout" name="l">
<item><widget class="circleprogress" name="ring"/></item>
<item><widget class="DEVICEPROFILEUI" name="profile"/></item>
<item><widget class="LightSetControlUI" name="missing_layout"/></item>
</layout></widget></ui>)";
  // Points the loader at the temporary skin; the override is cleared before any ASSERT so a
  // failure cannot leave it set.
  SetProgramFolderOverride(dir.path().toStdString());
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  loader.SetCreateControl(CreateMainControl);
  std::unique_ptr<QWidget> root(loader.LoadLayout("page.ui"));
  SetProgramFolderOverride("");
  ASSERT_TRUE(root);
  EXPECT_NE(root->findChild<ui::CCircleProgressUI*>("ring"), nullptr);
  EXPECT_NE(root->findChild<QLabel*>("inner"), nullptr);
  EXPECT_EQ(root->findChild<QWidget*>("missing_layout"), nullptr);
  for (const MainControlTag& t : MainControlTags()) {
    if (t.className) {
      EXPECT_TRUE(ui::ControlFactory::Instance().Has(t.className)) << t.tag;
    }
  }
}

}  // namespace
}  // namespace tr527
