#include "framework/QtFileDialog.h"

#include "framework/WinApp.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <functional>

namespace
{

// Qt reads a filter's patterns from the last parentheses of its text and, with the details
// hidden, shows the text before them: "Velmora Files (*.dat) (*.dat)" is shown as "Velmora
// Files (*.dat)" and matches "*.dat".
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
    {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
        {
            if (pattern == "*.*")
                pattern = "*";
        }
        filters << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

// The default extension without its dot.
QString SuffixOf(const FileDialogRequest& request)
{
    QString suffix = QString::fromStdString(request.defaultExt);
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    return suffix;
}

// An existing file as typed, or, for a name typed without an extension, with the default one.
QString ExistingFileFor(const QString& path, const QString& suffix)
{
    if (QFileInfo::exists(path) || suffix.isEmpty() || QFileInfo(path).fileName().contains('.'))
        return path;
    const QString withSuffix = path + '.' + suffix;
    return QFileInfo::exists(withSuffix) ? withSuffix : path;
}

// Runs the dialog until its choice passes check (which may complete the path and returns what
// is wrong with it, empty when nothing) or it is cancelled. The chosen path, or empty.
QString Choose(QFileDialog& dialog, const std::function<QString(QString&)>& check)
{
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    {
        QString path = dialog.selectedFiles().constFirst();
        const QString problem = check(path);
        if (problem.isEmpty())
            return path;
        QMessageBox::warning(&dialog, dialog.windowTitle(), problem);
    }
    return {};
}

} // namespace

void CQtFileDialog::Prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    if (!request.title.empty())
        dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // A name without a folder, or none, starts where the last file used lies.
    const QString fileName = QFile::decodeName(request.fileName.c_str());
    const CWinApp* pApp = AfxGetApp();
    const std::string lastFolder = pApp ? pApp->GetLastFolder() : std::string();
    if (!fileName.contains('/') && !lastFolder.empty())
        dialog.setDirectory(QFile::decodeName(lastFolder.c_str()));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
}

bool CQtFileDialog::TakeChoice(FileDialogRequest& request, const QString& path)
{
    if (path.isEmpty())
        return false;
    request.fileName = QFile::encodeName(path).toStdString();
    if (CWinApp* pApp = AfxGetApp())
        pApp->RememberLastFile(request.fileName);
    return true;
}

bool CQtFileDialog::GetOpenFileName(FileDialogRequest& request)
{
    if (request.folder)
        return GetFolderName(request);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog itself would add the default extension to every name, even to a file shown in
    // its list that has none; the name is completed here instead, only when that finds a file.
    dialog.setFileMode(QFileDialog::AnyFile);
    Prepare(dialog, request);
    const QString suffix = SuffixOf(request);
    const bool bMustExist = (request.flags & OFN_FILEMUSTEXIST) != 0;
    const QString path =
        Choose(dialog,
               [&](QString& chosen)
               {
                   chosen = ExistingFileFor(chosen, suffix);
                   if (!bMustExist || QFileInfo(chosen).isFile())
                       return QString();
                   return QFileInfo(chosen).fileName() +
                          "\nFile not found.\nPlease verify the correct file name was given.";
               });
    return TakeChoice(request, path);
}

bool CQtFileDialog::GetSaveFileName(FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(SuffixOf(request));
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Prepare(dialog, request);
    const QString path = Choose(dialog,
                                [](QString& chosen)
                                {
                                    if (QFileInfo(chosen).absoluteDir().exists())
                                        return QString();
                                    return QDir::toNativeSeparators(chosen) +
                                           "\nPath does not exist.\nCheck the path and try again.";
                                });
    return TakeChoice(request, path);
}

bool CQtFileDialog::GetFolderName(FileDialogRequest& request)
{
    const QString path = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), QString::fromUtf8(request.title.c_str()),
        QFile::decodeName(request.fileName.c_str()));
    if (path.isEmpty())
        return false;
    request.fileName = QFile::encodeName(path).toStdString();
    return true;
}
