#pragma once
// The file and colour dialogs and the message boxes on Qt.

#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/PlatformServices.h"

class CQtDialogs : public CDialogs
{
public:
    // The dialogs' parent; without one they stand over the active window.
    void SetParent(QWidget* parent) { m_pParent = parent; }

    // Through RunFileDialog (FileDialogs.h).
    bool GetOpenFileName(const FileRequest& request, std::string* path) override;
    bool GetSaveFileName(const FileRequest& request, std::string* path) override;
    bool ChooseColor(Colour* colour, Colour custom[16]) override;
    void ShowError(const QString& text) override;
    SaveChoice AskSaveChanges(const QString& text) override;
    bool Confirm(const QString& text, const QString& acceptText) override;

private:
    QWidget* Parent() const;

    QPointer<QWidget> m_pParent;
};
