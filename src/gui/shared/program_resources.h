// The resources built into the program (icons, the manufacturer table).
#pragma once

#include <QString>
#include <string>

namespace corvalis {

struct Module1Module;

// Registers the built-in resources; safe to call more than once.
void InitProgramResources();

// The whole content of a resource file (":/..."), or empty when it cannot be read.
std::string ReadResource(const QString& path);

// Points module1.ManIDLoader at the built-in manufacturer table ":/ManID.csv".
void InstallManIDLoader(Module1Module& module1);

}  // namespace corvalis
