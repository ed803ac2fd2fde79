#include "shell/services/QtDialogs.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace
{
const char* const kTitle = "Mirel";

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= text.size())
    {
        const size_t end = std::min(text.find(separator, begin), text.size());
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "*.bmp;*.dib" -> "*.bmp *.dib"; "*.*" -> "*".
std::string ConvertPatterns(const std::string& patterns)
{
    std::string result;
    for (const std::string& part : Split(patterns, ';'))
    {
        std::string pattern = Trim(part);
        if (pattern.empty())
            continue;
        if (pattern == "*.*")
            pattern = "*";
        if (!result.empty())
            result += ' ';
        result += pattern;
    }
    return result.empty() ? std::string("*") : result;
}

// The description without a trailing "(...)", which Qt would otherwise read as the patterns.
std::string StripPatternList(const std::string& description)
{
    const std::string text = Trim(description);
    const size_t open = text.rfind('(');
    if (!text.empty() && text.back() == ')' && open != std::string::npos)
        return Trim(text.substr(0, open));
    return text;
}

QColor FromColorRef(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

COLORREF ToColorRef(const QColor& colour)
{
    return static_cast<COLORREF>(colour.red()) | static_cast<COLORREF>(colour.green()) << 8 |
           static_cast<COLORREF>(colour.blue()) << 16;
}

std::string ToLocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

std::string ConvertFileFilter(const std::string& filter)
{
    std::vector<std::string> parts = Split(filter, '|');
    // The list ends with "||": drop the empty tail.
    while (!parts.empty() && Trim(parts.back()).empty())
        parts.pop_back();
    std::string result;
    for (size_t i = 0; i < parts.size(); i += 2)
    {
        const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
        const std::string description = StripPatternList(parts[i]);
        const std::string converted = ConvertPatterns(patterns);
        if (!result.empty())
            result += ";;";
        // Qt takes a filter without a description as the bare pattern list.
        result += description.empty() ? converted : description + " (" + converted + ")";
    }
    return result;
}

std::string DefaultSuffixFor(const std::string& chosenFilter, const std::string& defaultExt)
{
    const size_t open = chosenFilter.rfind('(');
    const size_t close = chosenFilter.rfind(')');
    if (open != std::string::npos && close != std::string::npos && open < close)
    {
        const std::string first =
            Split(Trim(chosenFilter.substr(open + 1, close - open - 1)), ' ')[0];
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 &&
            first.find_first_of("*?[", 2) == std::string::npos)
            return first.substr(2);
    }
    return defaultExt.empty() || defaultExt[0] != '.' ? defaultExt : defaultExt.substr(1);
}

QWidget* CQtDialogs::Parent() const
{
    if (m_pParent)
        return m_pParent;
    return QApplication::activeWindow();
}

bool CQtDialogs::GetOpenFileName(const std::string& filter, const std::string& /*defaultExt*/,
                                 std::string* path)
{
    const QString chosen =
        QFileDialog::getOpenFileName(Parent(), QStringLiteral("Open"), m_strLastDir,
                                     QString::fromStdString(ConvertFileFilter(filter)));
    if (chosen.isEmpty())
        return false;
    m_strLastDir = QFileInfo(chosen).absolutePath();
    *path = ToLocalPath(chosen);
    return true;
}

bool CQtDialogs::GetSaveFileName(const std::string& filter, const std::string& defaultExt,
                                 const std::string& initialName, std::string* path)
{
    QString start = QString::fromStdString(initialName);
    if (!m_strLastDir.isEmpty() && QFileInfo(start).isRelative())
        start = m_strLastDir + '/' + start;
    QFileDialog dialog(Parent(), QStringLiteral("Save As"), start,
                       QString::fromStdString(ConvertFileFilter(filter)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself adds the extension to a name typed without one, so that its question
    // before replacing a file is asked about the file that will be written. A native dialog
    // would check the name as typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto suffixOf = [defaultExt](const QString& nameFilter)
    { return QString::fromStdString(DefaultSuffixFor(nameFilter.toStdString(), defaultExt)); };
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& nameFilter)
                     { dialog.setDefaultSuffix(suffixOf(nameFilter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_strLastDir = QFileInfo(chosen).absolutePath();
    *path = ToLocalPath(chosen);
    return true;
}

bool CQtDialogs::ChooseColor(COLORREF* colour, COLORREF custom[16])
{
    const int count = std::min(QColorDialog::customCount(), 16);
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, FromColorRef(custom[i]));
    QColorDialog dialog(FromColorRef(*colour), Parent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *colour = ToColorRef(dialog.selectedColor());
    for (int i = 0; i < count; ++i)
        custom[i] = ToColorRef(QColorDialog::customColor(i));
    return true;
}

void CQtDialogs::ShowError(const std::string& text)
{
    QMessageBox::warning(Parent(), QString::fromLatin1(kTitle), QString::fromStdString(text));
}

SaveChoice CQtDialogs::AskSaveChanges(const std::string& text)
{
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        Parent(), QString::fromLatin1(kTitle), QString::fromStdString(text),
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
