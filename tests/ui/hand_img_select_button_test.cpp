// CHandImgSelectButtonUI: the "cursor" attribute names a standard pointer.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ui/control_factory.h"
#include "ui/controls/hand_img_select_button_ui.h"
#include "ui/skin_loader.h"

namespace tr527::ui {
namespace {

TEST(HandImgSelectButton, CursorNamesGiveTheStandardPointers) {
  struct Row {
    const char* name;
    Qt::CursorShape shape;
  } rows[] = {
      {"arrow", Qt::ArrowCursor},        {"ibeam", Qt::IBeamCursor},
      {"wait", Qt::WaitCursor},          {"cross", Qt::CrossCursor},
      {"uparrow", Qt::UpArrowCursor},    {"size", Qt::SizeAllCursor},
      {"icon", Qt::ArrowCursor},         {"sizenwse", Qt::SizeFDiagCursor},
      {"sizenesw", Qt::SizeBDiagCursor}, {"sizewe", Qt::SizeHorCursor},
      {"sizens", Qt::SizeVerCursor},     {"sizeall", Qt::SizeAllCursor},
      {"no", Qt::ForbiddenCursor},       {"hand", Qt::PointingHandCursor},
      {"HAND", Qt::PointingHandCursor},
  };
  for (const Row& r : rows) {
    CHandImgSelectButtonUI button;
    // Each row starts from the busy pointer, so a matching name must change it.
    button.setCursor(Qt::BusyCursor);
    // setProperty returns true only for a declared Qt property, so "cursor" has to be declared on
    // the class and cannot be a dynamic property.
    EXPECT_TRUE(button.setProperty("cursor", QString(r.name)));
    EXPECT_EQ(button.cursor().shape(), r.shape) << r.name;
  }
  // A name that is none of them leaves the pointer alone.
  CHandImgSelectButtonUI button;
  button.setProperty("cursor", "hand");
  // "pointer" is not a known name, so both the shape and the stored name stay "hand".
  button.setProperty("cursor", "pointer");
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(button.CursorName(), "hand");
}

TEST(HandImgSelectButton, LayoutAttributesReachTheControl) {
  // The layout names CHandImgSelectButtonUI by its class, so the custom controls are registered
  // before it is loaded.
  RegisterCustomControls();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath("t.ui"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // stdset="0" sets the two values as plain named properties, as the loader's callers do for these
  // attributes.
  f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="QWidget" name="root"><layout class="QVBoxLayout" name="l">
 <item><widget class="CHandImgSelectButtonUI" name="pick">
  <property name="cursor" stdset="0"><string>sizewe</string></property>
  <property name="handimage" stdset="0"><string>icons/skin.svg</string></property>
 </widget></item></layout></widget></ui>)");
  f.close();
  SkinLoader loader;
  // The root owns the button, so the unique_ptr frees both.
  std::unique_ptr<QWidget> root(loader.LoadLayout(f.fileName()));
  ASSERT_NE(root, nullptr);
  auto* pick = root->findChild<CHandImgSelectButtonUI*>("pick");
  ASSERT_NE(pick, nullptr);
  // The layout's "sizewe" becomes the horizontal resize pointer, as it does through setProperty.
  EXPECT_EQ(pick->cursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(pick->HandImage().toStdString(), "icons/skin.svg");
}

}  // namespace
}  // namespace tr527::ui
