// user32_resources.cpp -- resources found in the module a call names, as Windows finds them
#include "platform/portable/api/entry.h"
#include "platform/portable/win32/layer.h"

namespace portable {

void UseProcessModule(HINSTANCE module) { Layer().processModule = module; }

namespace {

HINSTANCE ModuleOrProcess(HINSTANCE module) { return module ? module : Layer().processModule; }

}  // namespace

const DialogTemplate* ModuleDialogTemplate(HINSTANCE module, int id) {
    module = ModuleOrProcess(module);
    return module && module->findDialogTemplate ? module->findDialogTemplate(id) : nullptr;
}

const IconResource* ModuleIconResource(HINSTANCE module, int id) {
    module = ModuleOrProcess(module);
    return module && module->findIconResource ? module->findIconResource(id) : nullptr;
}

}  // namespace portable
