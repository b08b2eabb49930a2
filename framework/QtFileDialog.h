#pragma once

#include "framework/FileDialog.h"

class QFileDialog;
class QString;

// The Open and Save dialogs as Qt file dialogs over the active window. The filter's names are
// shown as they stand; a pattern "*.*" matches every file, as it does where the names come
// from. A name without an extension gets the default one: always when saving, when opening
// only if no file has the name as it stands. A dialog whose proposed name names no folder starts
// in the folder of the last file used (CWinApp::GetLastFolder), and a confirmed one becomes it.
class CQtFileDialog : public IFileDialogHost
{
public:
    // With OFN_FILEMUSTEXIST the dialog stays until the name is that of an existing file.
    bool GetOpenFileName(FileDialogRequest& request) override;
    // The dialog stays until the name lies in a folder that exists; with OFN_OVERWRITEPROMPT
    // an existing file must be confirmed.
    bool GetSaveFileName(FileDialogRequest& request) override;

private:
    // The Open dialog of a folder.
    static bool GetFolderName(FileDialogRequest& request);
    static void Prepare(QFileDialog& dialog, const FileDialogRequest& request);
    // The chosen file, unless the dialog was cancelled (empty path), becomes the request's
    // name and the last file used, where the next dialog starts; false when cancelled.
    static bool TakeChoice(FileDialogRequest& request, const QString& path);
};
