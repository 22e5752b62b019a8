#pragma once
// File dialogs, a platform seam: the program asks through FileDialogs::Current(), tests put
// a fake in its place so no real dialog opens.

#include <QString>
#include <optional>

class QWidget;

namespace tr527::ui {

struct OpenFileRequest {
  // Pairs of description and pattern separated by '|', ending in "||":
  // "(*.png) | *.png |(*.*)|*.*||".
  QString filter;
  QString defaultExtension;  // added to a typed name without one ("png")
  QString initialName;       // shown in the name field at first ("*.png")
  QString titleId;           // text id of the title; empty: the platform's
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The file the user confirmed, or nothing when the dialog was cancelled.
  virtual std::optional<QString> OpenFile(QWidget* parent, const OpenFileRequest& request) = 0;
  // The file the user chose to write (it may exist), or nothing when cancelled. Fakes that
  // do not override it cancel.
  virtual std::optional<QString> SaveFile(QWidget* /*parent*/, const OpenFileRequest& /*request*/) {
    return std::nullopt;
  }

  static FileDialogs& Current();
  // `dialogs` stays the current one until replaced; nullptr restores the real dialogs.
  static void SetCurrent(FileDialogs* dialogs);
};

// The description|pattern pairs as a Qt name filter list ("(*.png);;(*.*)").
QString QtNameFilters(const QString& filter);

}  // namespace tr527::ui
