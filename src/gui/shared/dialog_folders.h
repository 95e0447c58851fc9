// Where the program's open, save and folder dialogs start. The first dialog for a kind of file
// starts in the work folder "<home>/Qor/DododOzer", or in its "libs" or "tmp" where files of that
// kind live; every later one in the folder of the file last chosen for that kind, for as long as
// the program runs.
#pragma once

#include <QHash>
#include <QString>
#include <filesystem>

namespace corvalis {

class DialogFolders {
 public:
  // The folder in which a dialog for files of `kind` starts. `subfolder` ("libs", "tmp" or empty)
  // names the work folder's subfolder where such files live. A folder that does not exist gives
  // way to the work folder, and that to the home folder.
  QString StartFolder(const std::filesystem::path& home, const QString& kind, const QString& subfolder = {}) const;
  // Remembers the folder of the chosen file `file`; an empty text (a cancelled dialog) changes
  // nothing.
  void RememberFile(const QString& kind, const QString& file);
  // Remembers a chosen folder itself.
  void RememberFolder(const QString& kind, const QString& folder);

 private:
  QHash<QString, QString> last_;
};

// The program's one memory of the dialogs' folders, kept from the first dialog to the end of the
// process.
DialogFolders& ProgramDialogFolders();

// The kind of a file type as the dialogs offer it ("Event List" with "lst;txt") and the work
// folder's subfolder where files of that type live: "libs" for device description files, "tmp" for
// automator definitions and captures, empty for every other type.
QString DialogKind(const QString& typeName, const QString& extensions);
QString WorkSubfolderOf(const QString& typeName);

}  // namespace corvalis
