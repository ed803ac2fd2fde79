#include "platform/QtDialogs.h"

#include "platform/FileDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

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

namespace
{
// Qt keeps the colour dialog's custom colours in a settings file of its own, which it writes
// when the program ends if any custom colour was set since it started. So a custom colour is
// given to Qt only where Qt's differs from the one the workbench keeps: a cancelled dialog that
// changed nothing leaves Qt nothing to write.
void GiveCustomColours(const COLORREF custom[16], int count)
{
    for (int i = 0; i < count; ++i)
        if (QColorDialog::customColor(i).rgb() != FromColorRef(custom[i]).rgb())
            QColorDialog::setCustomColor(i, FromColorRef(custom[i]));
}
} // namespace

bool CQtDialogs::ChooseColor(COLORREF* colour, COLORREF custom[16])
{
    const int count = std::min(QColorDialog::customCount(), 16);
    GiveCustomColours(custom, count);
    QColorDialog dialog(FromColorRef(*colour), Parent());
    if (dialog.exec() != QDialog::Accepted)
    {
        // Custom colours edited in a cancelled dialog are not kept.
        GiveCustomColours(custom, count);
        return false;
    }
    *colour = ToColorRef(dialog.selectedColor());
    for (int i = 0; i < count; ++i)
        custom[i] = ToColorRef(QColorDialog::customColor(i));
    return true;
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

bool CQtDialogs::Confirm(const QString& text, const QString& acceptText)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle), text, QMessageBox::Cancel,
                    Parent());
    const QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == accept;
}
