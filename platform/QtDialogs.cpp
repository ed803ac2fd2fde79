#include "platform/QtDialogs.h"

#include "platform/FileDialogs.h"
#include "platform/QtColour.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{
const char* const kTitle = "Mirel";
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
void GiveCustomColours(const Colour custom[16], int count)
{
    for (int i = 0; i < count; ++i)
        if (QColorDialog::customColor(i).rgb() != ToQColor(custom[i]).rgb())
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
}
} // namespace

bool CQtDialogs::ChooseColor(Colour* colour, Colour custom[16])
{
    const int count = std::min(QColorDialog::customCount(), 16);
    GiveCustomColours(custom, count);
    QColorDialog dialog(ToQColor(*colour), Parent());
    if (dialog.exec() != QDialog::Accepted)
    {
        // Custom colours edited in a cancelled dialog are not kept.
        GiveCustomColours(custom, count);
        return false;
    }
    *colour = FromQColor(dialog.selectedColor());
    for (int i = 0; i < count; ++i)
        custom[i] = FromQColor(QColorDialog::customColor(i));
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
