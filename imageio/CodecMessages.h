#pragma once
// libjpeg and libpng print their warnings and errors on the process's standard error unless the
// caller installs handlers of its own, and the image library installs none; libtiff's go to the
// handlers the image library installs, which drop them; and the image library itself prints a
// decoder's failure on std::cerr. This program defines the three libraries' set-up calls itself
// (the dynamic linker lets a program's own definition stand in for a shared library's); they
// call the libraries' own and, while a CCodecMessages lives on the calling thread, route the
// messages into it instead of onto stderr. std::cerr gets a buffer that does the same. Threads
// do not share their messages; outside a CCodecMessages nothing changes.

#include <string>

class CCodecMessages
{
public:
    CCodecMessages();
    ~CCodecMessages();
    CCodecMessages(const CCodecMessages&) = delete;
    CCodecMessages& operator=(const CCodecMessages&) = delete;

    // The first message that says the picture itself is damaged or incomplete, or empty. Other
    // warnings (a colour profile or transform the codec finds odd) leave the picture whole and
    // are only kept quiet.
    const std::string& Damage() const { return m_strDamage; }

    // Called by the routed handlers.
    void Record(const std::string& text, bool damaged);
    // What the image library printed on std::cerr: a decoder that failed.
    void RecordPrinted(const std::string& text);

private:
    CCodecMessages* m_pOuter;
    std::string m_strDamage;
};
