#pragma once

#include <string>

class QWidget;

namespace vocara {

class CVocaraDoc;
class UserDialogs;

// Opens a flow file as `doc.open(path)` does, reading it on a worker thread into a document of
// its own while the window goes on painting and shows how far the reading got, with Cancel.
// Questions and messages of the reading are put to `dialogs` on this thread, in order. `doc`
// takes the flow once it is read; a failed or cancelled open leaves it as it was.
bool openOffThread(CVocaraDoc &doc, UserDialogs &dialogs, const std::string &path, QWidget *window);

} // namespace vocara
