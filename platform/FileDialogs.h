#pragma once
// The workbench's file dialogs, built in one place: the formats come from the image library's
// lists, the first filter holds every format offered, a save adds the chosen filter's extension
// to a name typed without one, and each kind of dialog opens in the folder it was last left in.

#include <string>
#include <vector>

#include <QString>

#include "platform/PlatformServices.h"

class QWidget;

struct DialogFilter
{
    QString text;   // "PNG (*.png)", as QFileDialog takes it
    QString suffix; // what a save adds to a name typed without an extension under it
};

// The filters of a dialog for `kind`: one filter with every format offered, then one per
// format, and for an open "All Files (*)" last. An open offers every format read; a save every
// format that holds an 8-bit colour image, and for scribbles only those that keep every pixel.
// The suffix of a filter of several formats is `defaultSuffix`, of one format its usual
// extension.
std::vector<DialogFilter> FileDialogFilters(FileKind kind, bool save, const QString& defaultSuffix);

QString FileDialogTitle(FileKind kind, bool save);

// Shows a Qt file dialog (not the platform's own, which would check a typed name before the
// suffix is added) for the request and returns the chosen file's path in the local encoding.
// The folder is remembered per kind in the settings. Returns false on cancel.
bool RunFileDialog(QWidget* parent, const FileRequest& request, bool save, std::string* path);
