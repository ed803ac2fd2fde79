#include "tests/support/FakePlatform.h"

int CFakePlatform::GetProfileInt(const std::string& section, const std::string& entry,
                                 int defaultValue)
{
    const auto it = m_settings.find(section + "/" + entry);
    return it == m_settings.end() ? defaultValue : it->second;
}

void CFakePlatform::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    m_settings[section + "/" + entry] = value;
}
