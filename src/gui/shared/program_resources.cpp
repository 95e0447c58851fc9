#include "gui/shared/program_resources.h"

#include <QFile>
#include <mutex>

#include "core/model/module1.h"

// The resource compiler's registration function lives in the global namespace; referencing it also
// keeps the resources of this static library in the program.
static void RegisterResources() {
  Q_INIT_RESOURCE(resources);
}

namespace corvalis {

void InitProgramResources() {
  static std::once_flag once;
  std::call_once(once, RegisterResources);
}

std::string ReadResource(const QString& path) {
  InitProgramResources();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void InstallManIDLoader(Module1Module& module1) {
  InitProgramResources();
  module1.ManIDLoader = [] { return ReadResource(QStringLiteral(":/ManID.csv")); };
}

}  // namespace corvalis
