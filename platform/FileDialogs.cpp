#include "platform/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "imageio/ImageFormats.h"
#include "platform/Settings.h"

namespace
{
QString Patterns(const std::vector<std::string>& extensions)
{
    QStringList patterns;
    for (const std::string& extension : extensions)
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    return patterns.join(QLatin1Char(' '));
}

QString KindKey(FileKind kind)
{
    switch (kind)
    {
    case FileKind::Photo:
        return QStringLiteral("Photo");
    case FileKind::Scribbles:
        return QStringLiteral("Scribbles");
    case FileKind::Result:
        return QStringLiteral("Result");
    case FileKind::Scribbled:
        return QStringLiteral("Scribbled");
    case FileKind::Palette:
        return QStringLiteral("Palette");
    case FileKind::Reference:
        return QStringLiteral("Reference");
    case FileKind::Clip:
        return QStringLiteral("Clip");
    case FileKind::ClipScribbles:
        return QStringLiteral("ClipScribbles");
    case FileKind::ClipResult:
        return QStringLiteral("ClipResult");
    }
    return QString();
}

QString FolderKey(FileKind kind)
{
    return QStringLiteral("FileDialogs/%1Folder").arg(KindKey(kind));
}
} // namespace

std::vector<DialogFilter> FileDialogFilters(FileKind kind, bool save, const QString& defaultSuffix)
{
    if (kind == FileKind::Palette)
    {
        std::vector<DialogFilter> filters = {
            {QCoreApplication::translate("FileDialogs", "Palettes (*.gpl)"), defaultSuffix}};
        if (!save)
            filters.push_back(
                {QCoreApplication::translate("FileDialogs", "All Files (*)"), defaultSuffix});
        return filters;
    }
    const QString videos = QStringLiteral("*.avi *.mkv *.mov *.mp4 *.nut *.webm");
    switch (kind)
    {
    case FileKind::Clip:
        return {{QCoreApplication::translate("FileDialogs", "Clips and Clip Scribbles (%1 "
                                                            "mirel-clip.txt)")
                     .arg(videos),
                 defaultSuffix},
                {QCoreApplication::translate("FileDialogs", "A Frame of a Folder of Frames (*)"),
                 defaultSuffix}};
    case FileKind::ClipScribbles:
        return {{QCoreApplication::translate("FileDialogs", "Folders of Keyframe Masks (*)"),
                 QString()}};
    case FileKind::ClipResult:
        return {{QCoreApplication::translate("FileDialogs", "Lossless Videos (*.mkv *.avi *.mov "
                                                            "*.nut)"),
                 QStringLiteral("mkv")},
                {QCoreApplication::translate("FileDialogs", "Folders of Frames (*)"), QString()}};
    default:
        break;
    }
    std::vector<DialogFilter> perFormat;
    std::vector<std::string> all;
    for (const ImageFormat& format : ImageFormats())
    {
        if (save && kind == FileKind::Scribbles && !format.lossless)
            continue;
        const std::vector<std::string>& extensions =
            save ? format.writeExtensions : format.readExtensions;
        if (extensions.empty())
            continue;
        perFormat.push_back({QStringLiteral("%1 (%2)").arg(QString::fromStdString(format.name),
                                                           Patterns(extensions)),
                             QString::fromStdString(extensions.front())});
        all.insert(all.end(), extensions.begin(), extensions.end());
    }
    const QString allName = kind == FileKind::Scribbles
                                ? QCoreApplication::translate("FileDialogs", "ColorMask")
                                : QCoreApplication::translate("FileDialogs", "Image Files");
    std::vector<DialogFilter> filters = {
        {QStringLiteral("%1 (%2)").arg(allName, Patterns(all)), defaultSuffix}};
    filters.insert(filters.end(), perFormat.begin(), perFormat.end());
    if (!save)
        filters.push_back(
            {QCoreApplication::translate("FileDialogs", "All Files (*)"), defaultSuffix});
    return filters;
}

QString FileDialogTitle(FileKind kind, bool save)
{
    switch (kind)
    {
    case FileKind::Photo:
        return QCoreApplication::translate("FileDialogs", "Open Image");
    case FileKind::Scribbles:
        return save ? QCoreApplication::translate("FileDialogs", "Save Scribbles As")
                    : QCoreApplication::translate("FileDialogs", "Open Scribbles");
    case FileKind::Result:
        return QCoreApplication::translate("FileDialogs", "Save Colorized Image");
    case FileKind::Scribbled:
        return QCoreApplication::translate("FileDialogs", "Save Scribbled Image");
    case FileKind::Palette:
        return save ? QCoreApplication::translate("FileDialogs", "Save Palette")
                    : QCoreApplication::translate("FileDialogs", "Load Palette");
    case FileKind::Reference:
        return QCoreApplication::translate("FileDialogs", "Open Reference Photo");
    case FileKind::Clip:
        return QCoreApplication::translate("FileDialogs", "Open Clip");
    case FileKind::ClipScribbles:
        return QCoreApplication::translate("FileDialogs", "Save Clip Scribbles As");
    case FileKind::ClipResult:
        return QCoreApplication::translate("FileDialogs", "Export Clip");
    }
    return QString();
}

bool RunFileDialog(QWidget* parent, const FileRequest& request, bool save, std::string* path)
{
    const std::vector<DialogFilter> filters =
        FileDialogFilters(request.kind, save, QString::fromStdString(request.defaultSuffix));
    QStringList texts;
    for (const DialogFilter& filter : filters)
        texts << filter.text;

    QSettings settings = MirelSettings();
    const QString folder = settings.value(FolderKey(request.kind)).toString();
    QFileDialog dialog(parent, FileDialogTitle(request.kind, save));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(texts);
    const QString start = QFile::decodeName(request.startFolder.c_str());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    else if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(start);
    if (save)
    {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.initialName.empty())
            dialog.selectFile(QString::fromStdString(request.initialName));
        const auto suffixOf = [&filters](const QString& text)
        {
            for (const DialogFilter& filter : filters)
                if (filter.text == text)
                    return filter.suffix;
            return QString();
        };
        // The dialog itself adds the extension to a name typed without one, so that its
        // question before replacing a file is asked about the file that will be written.
        dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixOf](const QString& text)
                         { dialog.setDefaultSuffix(suffixOf(text)); });
    }
    else
    {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    settings.setValue(FolderKey(request.kind), QFileInfo(chosen).absolutePath());
    *path = QFile::encodeName(chosen).toStdString();
    return true;
}
