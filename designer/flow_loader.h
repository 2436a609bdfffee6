#pragma once

#include <functional>
#include <string>

class QWidget;

namespace vocara {

class CVocaraDoc;
class UserDialogs;

// Opens a flow file as `doc.open(path)` does, reading it on a worker thread into a document of
// its own while the window goes on painting and shows how far the reading got, with Cancel.
// Questions and messages of the reading are put to `dialogs` on this thread, in order. `doc`
// takes the flow once it is read; a failed or cancelled open leaves it as it was.
// `prepare` runs on the worker too, on the flow just read (what the views would otherwise
// work out on the window's thread once they see it).
bool openOffThread(CVocaraDoc &doc, UserDialogs &dialogs, const std::string &path, QWidget *window,
                   const std::function<void(const CVocaraDoc &)> &prepare = {});

} // namespace vocara
