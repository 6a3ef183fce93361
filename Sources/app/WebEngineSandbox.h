#pragma once
// The web engine's sandbox cannot run for the superuser: the engine refuses to start with it on,
// and the first web view (the calculator's spreadsheet, a web app's window) ends the process.

namespace tovrika {

// For the superuser only, switches the sandbox off through the engine's documented environment
// switch; other users keep it. Must run before anything starts the engine. True when it was
// switched off.
bool prepareWebEngineSandbox(bool superuser);
// The same for the effective user of this process.
bool prepareWebEngineSandbox();

} // namespace tovrika
