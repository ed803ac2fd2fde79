#include "platform/QtDialogs.h"

#include "platform/FileDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>

namespace
{
const char* const kTitle = "Mirel";

QColor FromColorRef(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

COLORREF ToColorRef(const QColor& colour)
{
    return static_cast<COLORREF>(colour.red()) | static_cast<COLORREF>(colour.green()) << 8 |
           static_cast<COLORREF>(colour.blue()) << 16;
}
} // namespace

QWidget* CQtDialogs::Parent() const
{
    if (m_pParent)
        return m_pParent;
    return QApplication::activeWindow();
}

bool CQtDialogs::GetOpenFileName(const FileRequest& request, std::string* path)
{
    return RunFileDialog(Parent(), request, false, path);
}

bool CQtDialogs::GetSaveFileName(const FileRequest& request, std::string* path)
{
    return RunFileDialog(Parent(), request, true, path);
}

bool CQtDialogs::ChooseColor(COLORREF* colour, COLORREF custom[16])
{
    const int count = std::min(QColorDialog::customCount(), 16);
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, FromColorRef(custom[i]));
    QColorDialog dialog(FromColorRef(*colour), Parent());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
    {
        *colour = ToColorRef(dialog.selectedColor());
        for (int i = 0; i < count; ++i)
            custom[i] = ToColorRef(QColorDialog::customColor(i));
    }
    // Qt writes the custom colours it holds into a settings file of its own when the program
    // ends, white ones excepted. Ours are kept in our settings, and only on OK.
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    return accepted;
}

void CQtDialogs::ShowError(const QString& text)
{
    QMessageBox::warning(Parent(), QString::fromLatin1(kTitle), text);
}

SaveChoice CQtDialogs::AskSaveChanges(const QString& text)
{
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        Parent(), QString::fromLatin1(kTitle), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer)
    {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}
