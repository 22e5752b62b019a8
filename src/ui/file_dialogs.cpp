/*
 * Provides the file dialogs used through FileDialogs::Current, which returns a replacement
 * installed by SetCurrent or otherwise a Qt implementation. Both Qt dialogs take their title from
 * the text catalogue and convert the request's "|"-separated filter into Qt's ";;" form. Each
 * returns the first chosen path, or nothing when cancelled.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

class QtFileDialogs : public FileDialogs {
 public:
  std::optional<QString> OpenFile(QWidget* parent, const OpenFileRequest& request) override {
    QFileDialog dialog(parent);
    if (!request.titleId.isEmpty())
      dialog.setWindowTitle(TextCatalogue::Instance().Text(request.titleId));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(request.filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultExtension);
    // An initial name with '*' is a pattern rather than a file, so it is not preselected.
    if (!request.initialName.isEmpty() && !request.initialName.contains('*'))
      dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  std::optional<QString> SaveFile(QWidget* parent, const OpenFileRequest& request) override {
    QFileDialog dialog(parent);
    if (!request.titleId.isEmpty())
      dialog.setWindowTitle(TextCatalogue::Instance().Text(request.titleId));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(request.filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.initialName.isEmpty() && !request.initialName.contains('*'))
      dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }
};

FileDialogs*& Installed() {
  // Null means no replacement; SetCurrent(nullptr) brings back the Qt dialogs.
  static FileDialogs* installed = nullptr;
  return installed;
}

}  // namespace

FileDialogs& FileDialogs::Current() {
  static QtFileDialogs real;
  FileDialogs* f = Installed();
  return f ? *f : real;
}

void FileDialogs::SetCurrent(FileDialogs* dialogs) { Installed() = dialogs; }

QString QtNameFilters(const QString& filter) {
  // Example: "Text (*.txt)|*.txt|All|*.*||" gives "Text (*.txt);;All (*.*)": the first description
  // already contains its pattern, the second has it appended, and the empty pair ends the loop.
  QStringList parts = filter.split('|');
  QStringList out;
  // Parts are taken in description/pattern pairs; a trailing part without a partner is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString pattern = parts[i + 1].trimmed();
    if (description.isEmpty() && pattern.isEmpty()) break;  // the closing "||"
    if (description.contains('(' + pattern + ')'))
      out << description;
    else
      out << QStringLiteral("%1 (%2)").arg(description, pattern).trimmed();
  }
  return out.join(QStringLiteral(";;"));
}

}  // namespace tr527::ui
