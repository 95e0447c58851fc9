/*
 * Chooses the folder where a file dialog starts and remembers, per kind of file, where the user
 * last chose one. A dialog calls StartFolder before it opens and RememberFile or RememberFolder
 * after it closes, with the same kind text both times.
 */
#include "gui/shared/dialog_folders.h"

#include <QDir>
#include <QFileInfo>

#include "core/files/work_folder.h"

namespace corvalis {

namespace {

QString Native(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

bool IsFolder(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString DialogFolders::StartFolder(const std::filesystem::path& home, const QString& kind,
                                   const QString& subfolder) const {
  // The remembered folder is tested at every call, so one deleted in the meantime gives way to the
  // work folder. The home folder at the end is returned untested.
  const auto last = last_.find(kind);
  if (last != last_.end() && IsFolder(last.value())) return last.value();
  const std::filesystem::path work = WorkFolder(home);
  if (!subfolder.isEmpty()) {
    const QString inside = Native(work / subfolder.toStdString());
    if (IsFolder(inside)) return inside;
  }
  if (IsFolder(Native(work))) return Native(work);
  return Native(home);
}

void DialogFolders::RememberFile(const QString& kind, const QString& file) {
  if (file.isEmpty()) return;
  // Drops the file name: "/a/b/x.lst" remembers "/a/b". RememberFolder keeps the whole path
  // instead.
  last_.insert(kind, QFileInfo(file).absolutePath());
}

void DialogFolders::RememberFolder(const QString& kind, const QString& folder) {
  if (folder.isEmpty()) return;
  last_.insert(kind, QFileInfo(folder).absoluteFilePath());
}

DialogFolders& ProgramDialogFolders() {
  static DialogFolders folders;
  return folders;
}

QString DialogKind(const QString& typeName, const QString& extensions) {
  return typeName + QLatin1Char('|') + extensions;
}

QString WorkSubfolderOf(const QString& typeName) {
  const auto is = [&typeName](const char* name) {
    return typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  if (is("Device Descriptor")) return QStringLiteral("libs");
  if (is("Automator Definition List") || is("ZEL capture")) return QStringLiteral("tmp");
  return {};
}

}  // namespace corvalis
