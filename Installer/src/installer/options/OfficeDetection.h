#pragma once

#include <array>
#include <string_view>

namespace ZundInstaller {

// Office applications and versions as the detection numbers them.
enum OfficeApplication : int { Outlook = 0, Word = 1, Excel = 2, PowerPoint = 3, Publisher = 4 };
enum OfficeVersion : int { Office2003 = 0, Office2007 = 1, Office2010 = 2, Office2013 = 3, Office2016 = 4 };
enum OfficeBitness : int { Office32 = 0, Office64 = 1 };

// The Office tables the detection reads.
namespace OfficeTables {
// The application's feature in an Office product, by application.
inline constexpr std::array<std::u16string_view, 5> kFeatures = {u"OUTLOOKFiles", u"WORDFiles", u"EXCELFiles",
                                                                 u"PPTFiles", u"PubPrimary"};
// The value name under the Click-to-Run key, by application.
inline constexpr std::array<std::u16string_view, 5> kClickToRunNames = {u"Outlook", u"Word", u"Excel",
                                                                        u"PowerPoint", u"Publisher"};
inline constexpr std::array<std::u16string_view, 5> kSuite2003 = {u"11", u"12", u"13", u"CA", u"E3"};
inline constexpr std::array<std::u16string_view, 11> kSuite2007 = {u"0011", u"0012", u"0013", u"0014",
                                                                   u"0020", u"002E", u"002F", u"0030",
                                                                   u"0031", u"0033", u"0035"};
inline constexpr std::array<std::u16string_view, 5> kSuiteLater = {u"0011", u"0012", u"0013", u"0014", u"002F"};
// Stand-alone product ids by application: Office 2003, then the later versions.
inline constexpr std::array<std::u16string_view, 5> kStandAlone2003 = {u"1A", u"1B", u"16", u"18", u"19"};
inline constexpr std::array<std::u16string_view, 5> kStandAloneLater = {u"001A", u"001B", u"0016", u"0018",
                                                                        u"0019"};
inline constexpr std::u16string_view kOffice2003Tail = u"-6000-11D3-8CFE-0150048383C9";
inline constexpr std::u16string_view kOfficeTail = u"000000FF1CE";
// Major version digits of versions 1 to 4 in a product code.
inline constexpr std::array<std::u16string_view, 4> kMajorDigits = {u"12", u"14", u"15", u"16"};
inline constexpr std::u16string_view kPlatform32 = u"0";
inline constexpr std::u16string_view kPlatform64 = u"1";
// Click-to-Run versions of versions 2, 3 and 4.
inline constexpr std::array<std::u16string_view, 3> kClickToRunVersions = {u"14.0", u"15.0", u"16.0"};
inline constexpr std::u16string_view kOfficeKey = u"SOFTWARE\\Microsoft\\Office";
inline constexpr std::u16string_view kClickToRunSubKey = u"ClickToRunStore\\Applications";
}  // namespace OfficeTables

// The application is installed in that version and bitness: an installed MSI product
// with the version's product-code pieces, one of the application's ids and its Office
// feature installed locally or from source, or else (2010 and later, not Publisher for
// 2010 and 2013) a Click-to-Run installation whose entry names an existing file.
bool IsOfficeAppInstalled(int application, int version, int bitness);

}  // namespace ZundInstaller
