// The services library NOVRT.dll is bound while the plug-in loads, through the host's delay-load
// hook, as the host expects of the runtime's start-up.
//
// The runtime built here calls none of the library's services before DllMain: left alone, the
// library would be bound at the first call some later operation makes, on whatever thread makes
// it, and a host that refuses it would learn so only then. So the runtime's table of start-up
// initializers begins with one process-identity call, a service of the library's own families.
#include "frame/win32/frame_win32.h"

namespace {

// GetCurrentProcessId is routed: its import slot is the plug-in's own delay-import slot.
void BindServicesLibrary() { GetCurrentProcessId(); }

}  // namespace

// After the runtime's own first initializers (.CRT$XIA, .CRT$XIAA), before the rest of the table
// (.CRT$XIC on) and before the constructors. The runtime ignores what its initializers return.
typedef void (*StartUpInitializer)();
__attribute__((section(".CRT$XIB"), used)) StartUpInitializer g_bindServicesLibrary =
    &BindServicesLibrary;
