#include "tests/support/ScriptedDialogs.h"

#include <algorithm>

#include <gtest/gtest.h>

void CScriptedDialogs::PushColor(Colour colour, std::optional<CustomColours> custom)
{
    m_colorAnswers.emplace_back(ColorAnswer{colour, custom});
}

bool CScriptedDialogs::AllAnswersUsed() const
{
    return m_openAnswers.empty() && m_saveAnswers.empty() && m_colorAnswers.empty() &&
           m_saveChoices.empty() && m_confirmAnswers.empty();
}

bool CScriptedDialogs::GetOpenFileName(const FileRequest& request, std::string* path)
{
    m_openCalls.push_back(request);
    if (m_openAnswers.empty())
    {
        ADD_FAILURE() << "an open-file dialog was shown (kind " << static_cast<int>(request.kind)
                      << ") but the test queued no answer for it; answering cancel";
        return false;
    }
    const std::optional<std::string> answer = m_openAnswers.front();
    m_openAnswers.pop_front();
    if (!answer)
        return false;
    *path = *answer;
    return true;
}

bool CScriptedDialogs::GetSaveFileName(const FileRequest& request, std::string* path)
{
    m_saveCalls.push_back(request);
    if (m_saveAnswers.empty())
    {
        ADD_FAILURE() << "a save-file dialog was shown (kind " << static_cast<int>(request.kind)
                      << ", name \"" << request.initialName
                      << "\") but the test queued no answer for it; answering cancel";
        return false;
    }
    const std::optional<std::string> answer = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    if (!answer)
        return false;
    *path = *answer;
    return true;
}

bool CScriptedDialogs::ChooseColor(Colour* colour, Colour custom[16])
{
    ColorDialogCall call{*colour, {}};
    std::copy(custom, custom + 16, call.custom.begin());
    m_colorCalls.push_back(call);
    if (m_colorAnswers.empty())
    {
        ADD_FAILURE() << "a colour dialog was shown but the test queued no answer for it; "
                         "answering cancel";
        return false;
    }
    const std::optional<ColorAnswer> answer = m_colorAnswers.front();
    m_colorAnswers.pop_front();
    if (!answer)
        return false;
    *colour = answer->colour;
    if (answer->custom)
        std::copy(answer->custom->begin(), answer->custom->end(), custom);
    return true;
}

void CScriptedDialogs::ShowError(const QString& text)
{
    m_errors.push_back(text.toStdString());
}

SaveChoice CScriptedDialogs::AskSaveChanges(const QString& text)
{
    m_saveChangesPrompts.push_back(text.toStdString());
    if (m_saveChoices.empty())
    {
        ADD_FAILURE() << "a save-changes prompt was shown (\"" << text.toStdString()
                      << "\") but the test queued no answer for it; answering cancel";
        return SaveChoice::Cancel;
    }
    const SaveChoice choice = m_saveChoices.front();
    m_saveChoices.pop_front();
    return choice;
}

bool CScriptedDialogs::Confirm(const QString& text, const QString& acceptText)
{
    m_confirmPrompts.push_back(text.toStdString());
    if (m_confirmAnswers.empty())
    {
        ADD_FAILURE() << "a confirmation was asked (\"" << text.toStdString() << "\", "
                      << acceptText.toStdString()
                      << ") but the test queued no answer for it; answering cancel";
        return false;
    }
    const bool accept = m_confirmAnswers.front();
    m_confirmAnswers.pop_front();
    return accept;
}
