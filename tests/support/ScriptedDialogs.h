#pragma once
// Dialogs that a test scripts: push the answers before the code under test asks, then check what
// each dialog was given. A dialog that finds no answer queued fails the test and answers cancel,
// so no test ever blocks on a dialog.
//
//     CScriptedDialogs& dialogs = fake.Dialogs();
//     dialogs.PushOpenFile(path);                  // the next open dialog returns path
//     dialogs.PushSaveCancel();                    // the next save dialog is cancelled
//     dialogs.PushColor(Colour{255, 0, 0}, custom); // the next colour dialog: red, 16 custom
//     dialogs.PushSaveChoice(SaveChoice::Discard); // the next save-changes prompt
//     dialogs.PushConfirm(false);                  // the next confirmation: Cancel
//     ... run the code ...
//     EXPECT_EQ(dialogs.SaveCalls().at(0).initialName, "Colorized.bmp");
//     EXPECT_TRUE(dialogs.AllAnswersUsed());

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformServices.h"

class CScriptedDialogs : public CDialogs
{
public:
    using CustomColours = std::array<Colour, 16>;

    using FileDialogCall = FileRequest;
    struct ColorDialogCall
    {
        Colour colour;        // the colour the dialog was opened with
        CustomColours custom; // the custom colours it was given
    };

    void PushOpenFile(const std::string& path) { m_openAnswers.emplace_back(path); }
    void PushOpenCancel() { m_openAnswers.emplace_back(std::nullopt); }
    void PushSaveFile(const std::string& path) { m_saveAnswers.emplace_back(path); }
    void PushSaveCancel() { m_saveAnswers.emplace_back(std::nullopt); }
    // Without custom colours the caller's custom colours come back unchanged.
    void PushColor(Colour colour, std::optional<CustomColours> custom = std::nullopt);
    void PushColorCancel() { m_colorAnswers.emplace_back(std::nullopt); }
    void PushSaveChoice(SaveChoice choice) { m_saveChoices.push_back(choice); }
    // The next confirmation: true goes on, false cancels.
    void PushConfirm(bool accept) { m_confirmAnswers.push_back(accept); }

    const std::vector<FileDialogCall>& OpenCalls() const { return m_openCalls; }
    const std::vector<FileDialogCall>& SaveCalls() const { return m_saveCalls; }
    const std::vector<ColorDialogCall>& ColorCalls() const { return m_colorCalls; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    const std::vector<std::string>& SaveChangesPrompts() const { return m_saveChangesPrompts; }
    const std::vector<std::string>& ConfirmPrompts() const { return m_confirmPrompts; }
    // True when every pushed answer has been taken.
    bool AllAnswersUsed() const;

    bool GetOpenFileName(const FileRequest& request, std::string* path) override;
    bool GetSaveFileName(const FileRequest& request, std::string* path) override;
    bool ChooseColor(Colour* colour, Colour custom[16]) override;
    void ShowError(const QString& text) override;
    SaveChoice AskSaveChanges(const QString& text) override;
    bool Confirm(const QString& text, const QString& acceptText) override;

private:
    struct ColorAnswer
    {
        Colour colour;
        std::optional<CustomColours> custom;
    };

    std::deque<std::optional<std::string>> m_openAnswers, m_saveAnswers;
    std::deque<std::optional<ColorAnswer>> m_colorAnswers;
    std::deque<SaveChoice> m_saveChoices;
    std::deque<bool> m_confirmAnswers;
    std::vector<FileDialogCall> m_openCalls, m_saveCalls;
    std::vector<ColorDialogCall> m_colorCalls;
    std::vector<std::string> m_errors, m_saveChangesPrompts, m_confirmPrompts;
};
