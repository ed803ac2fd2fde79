#pragma once
// The file and colour dialogs and the message boxes on Qt.

#include <string>

#include <QPointer>
#include <QWidget>

#include "shell/services/FrameworkServices.h"

// "Text (*.txt)|*.txt|All Files (*.*)|*.*||", as the resources spell a filter, in Qt's syntax:
// "Text (*.txt);;All Files (*)". Patterns are separated by spaces; "*.*" matches every file name,
// as it does on Windows, so it becomes "*".
std::string ConvertFileFilter(const std::string& filter);

// The extension, without its dot, that a save dialog adds to a typed name that has none: the
// first one of the chosen Qt filter when that filter names one ("JPEG (*.jpg *.jpeg)" gives
// "jpg"), else the default extension (given with or without its dot).
std::string DefaultSuffixFor(const std::string& chosenFilter, const std::string& defaultExt);

class CQtDialogs : public CDialogs
{
public:
    // The dialogs' parent; without one they stand over the active window.
    void SetParent(QWidget* parent) { m_pParent = parent; }

    bool GetOpenFileName(const std::string& filter, const std::string& defaultExt,
                         std::string* path) override;
    bool GetSaveFileName(const std::string& filter, const std::string& defaultExt,
                         const std::string& initialName, std::string* path) override;
    bool ChooseColor(COLORREF* colour, COLORREF custom[16]) override;
    void ShowError(const std::string& text) override;
    SaveChoice AskSaveChanges(const std::string& text) override;

private:
    QWidget* Parent() const;

    QPointer<QWidget> m_pParent;
    QString m_strLastDir; // the file dialogs open where the last one was closed
};
