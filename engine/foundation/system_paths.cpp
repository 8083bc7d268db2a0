/*
 * Path and name helpers for Windows- and slash-form text, a system-backed full_path, and a
 * built-in table that maps file extensions to MIME types. split_path and is_relative_path accept
 * both slash kinds; normalize_path splits on '/' only, and full_path's output already uses '/'.
 * os_version and elapsed_microseconds keep a value taken on their first call in a function-local
 * static, so what they report depends on when that first call happens. mime_type answers through a
 * per-thread buffer, so its result stays valid only until the same thread calls it again.
 */
#include "engine/foundation/system_paths.h"

#include <cstring>

#include "engine/foundation/array.h"
#include "engine/foundation/system_imports.h"
#include "platform/include/kernel32.h"

namespace tool {
namespace {

// One row of the extension table: the extension without its leading dot, and a type text that may
// hold several types separated by commas.
struct mime_row {
  // Compared with the caller's text as a whole; the table keeps "c" and "C", and "h" and "H", as
  // separate rows.
  const char* extension;
  // For "zip" this text holds four types; mime_type cuts at the first comma, giving
  // "application/zip".
  const char* types;
};

// Sorted as the engine has always listed them; searched linearly.
const mime_row mime_rows[] = {
  {"323", "application/octet-stream"}, {"3dm", "text/vnd.in3d.3dml"}, {"3dmf", "application/octet-stream"},
  {"a", "text/vnd.a"}, {"aab", "application/octet-stream"}, {"aam", "application/octet-stream"},
  {"aas", "application/octet-stream"}, {"abc", "text/vnd.abc"}, {"acgi", "application/octet-stream"},
  {"acx", "application/octet-stream"}, {"afl", "application/octet-stream"}, {"ai", "application/postscript"},
  {"aif", "audio/x-aiff"}, {"aifc", "audio/x-aiff"}, {"aiff", "audio/x-aiff"},
  {"aim", "application/octet-stream"}, {"aip", "application/octet-stream"},
  {"ani", "application/octet-stream"}, {"aos", "application/octet-stream"},
  {"aps", "application/octet-stream"}, {"arc", "application/octet-stream"},
  {"arj", "application/octet-stream"}, {"art", "message/rfc822"}, {"asc", "application/pgp-keys"},
  {"asf", "application/vnd.ms-asf"}, {"asm", "application/octet-stream"},
  {"asp", "application/octet-stream"}, {"asr", "application/octet-stream"},
  {"asx", "application/octet-stream"}, {"au", "audio/basic"}, {"avi", "video/avi"},
  {"avs", "application/octet-stream"}, {"axs", "application/octet-stream"},
  {"bas", "application/octet-stream"}, {"bat", "application/x-msdos-program"},
  {"bcpio", "application/x-bcpio"}, {"bin", "application/octet-stream"}, {"bm", "application/octet-stream"},
  {"bmp", "image/bmp"}, {"boo", "text/x-boo"}, {"book", "application/x-maker"},
  {"boz", "application/octet-stream"}, {"bsh", "application/octet-stream"}, {"bz", "application/x-bzip"},
  {"bz2", "application/x-bzip2"}, {"c", "text/plain"}, {"C", "text/plain"}, {"c++", "text/x-c++src"},
  {"cab", "application/vnd.ms-cab-compressed"}, {"cat", "application/vnd.ms-pki.seccat"},
  {"cc", "text/x-c++src"}, {"ccad", "application/octet-stream"}, {"cco", "application/octet-stream"},
  {"cdf", "application/x-cdf"}, {"cer", "application/pkix-cert"}, {"cha", "application/octet-stream"},
  {"chat", "application/octet-stream"}, {"class", "application/java"}, {"clp", "application/octet-stream"},
  {"cmx", "application/octet-stream"}, {"cod", "application/vnd.rim.cod"},
  {"com", "application/x-msdos-program"}, {"conf", "text/plain"}, {"cpio", "application/x-cpio"},
  {"cpp", "text/x-c"}, {"cpt", "image/x-corelphotopaint"}, {"crd", "application/octet-stream"},
  {"crl", "application/pkix-crl"}, {"crt", "application/x-x509-ca-cert"}, {"csh", "text/x-csh"},
  {"css", "text/css,application/x-pointplus"}, {"cxx", "text/x-c++src"}, {"dcr", "application/x-director"},
  {"deepv", "application/octet-stream"}, {"def", "application/octet-stream"},
  {"der", "application/octet-stream"}, {"dif", "video/dv"}, {"dir", "application/x-director"},
  {"dl", "application/vnd.datalog"}, {"dll", "application/octet-stream"}, {"dms", "text/vnd.DMClientScript"},
  {"doc", "application/msword"},
  {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  {"dot", "text/vnd.graphviz"}, {"dp", "application/vnd.osgi.dp"}, {"drw", "application/octet-stream"},
  {"dump", "application/octet-stream"}, {"dv", "video/dv"}, {"dvi", "application/x-dvi"},
  {"dwf", "model/vnd.dwf"}, {"dwg", "image/vnd.dwg"}, {"dxf", "image/vnd.dxf"},
  {"dxr", "application/x-director"}, {"el", "application/octet-stream"}, {"elc", "application/octet-stream"},
  {"env", "application/octet-stream"}, {"eps", "application/postscript"}, {"es", "text/javascript"},
  {"etx", "text/x-setext"}, {"evy", "application/octet-stream"}, {"exe", "application/octet-stream"},
  {"ez", "application/andrew-inset"}, {"f", "application/octet-stream"}, {"f77", "application/octet-stream"},
  {"f90", "application/octet-stream"}, {"fdf", "application/fdf"}, {"fif", "application/octet-stream"},
  {"fli", "video/fli"}, {"flo", "application/vnd.micrografx.flo"}, {"flr", "application/octet-stream"},
  {"flx", "text/vnd.fmi.flexstor"}, {"fmf", "application/octet-stream"}, {"for", "application/octet-stream"},
  {"fpx", "image/vnd.fpx"}, {"frl", "application/octet-stream"}, {"funk", "application/octet-stream"},
  {"g", "application/octet-stream"}, {"g3", "application/octet-stream"}, {"gif", "image/gif"},
  {"gl", "video/gl"}, {"gsd", "application/octet-stream"}, {"gsm", "model/vnd.gdl"},
  {"gsp", "application/octet-stream"}, {"gss", "application/octet-stream"}, {"gtar", "application/x-gtar"},
  {"gz", "application/x-gzip"}, {"gzip", "application/x-gzip"}, {"h", "text/plain"},
  {"h++", "text/x-c++hdr"}, {"H", "text/plain"}, {"hdf", "application/x-hdf"},
  {"help", "application/octet-stream"}, {"hgl", "text/vnd.hgl"}, {"hh", "text/x-c++hdr"},
  {"hlb", "application/octet-stream"}, {"hlp", "application/octet-stream"},
  {"hpg", "application/octet-stream"}, {"hpgl", "application/vnd.hp-HPGL"}, {"hpp", "text/x-c++hdr"},
  {"hqx", "application/mac-binhex40"}, {"hta", "application/hta"}, {"htc", "text/x-component"},
  {"htm", "text/html"}, {"html", "text/html"}, {"htmls", "application/octet-stream"},
  {"htt", "application/octet-stream"}, {"htx", "application/octet-stream"},
  {"ice", "application/octet-stream"}, {"ico", "image/x-icon"}, {"idc", "application/octet-stream"},
  {"ief", "image/ief"}, {"iefs", "application/octet-stream"}, {"iges", "model/iges"}, {"igs", "model/iges"},
  {"iii", "application/x-iphone"}, {"ima", "application/octet-stream"}, {"imap", "application/octet-stream"},
  {"ini", "text/plain"}, {"inf", "application/octet-stream"}, {"ins", "application/x-internet-signup"},
  {"ip", "application/octet-stream"}, {"ips", "application/octet-stream"},
  {"ipx", "application/octet-stream"}, {"isp", "application/x-internet-signup"},
  {"isu", "application/octet-stream"}, {"it", "application/octet-stream"},
  {"iv", "application/octet-stream"}, {"ivr", "application/octet-stream"},
  {"ivy", "application/octet-stream"}, {"jam", "application/vnd.jam"}, {"jar", "application/java-archive"},
  {"jav", "application/octet-stream"}, {"java", "text/x-java-source"}, {"jcm", "application/octet-stream"},
  {"jfif", "image/jpeg"}, {"jfif-tbnl", "application/octet-stream"}, {"jpe", "image/jpeg"},
  {"jpeg", "image/jpeg,image/pjpeg"}, {"jpg", "image/jpeg,image/pjpeg"}, {"jps", "image/x-jps"},
  {"js", "application/x-javascript"}, {"json", "application/json"}, {"jsp", "application/octet-stream"},
  {"jut", "application/octet-stream"}, {"kar", "application/octet-stream"}, {"ksh", "text/plain"},
  {"la", "application/octet-stream"}, {"lam", "application/octet-stream"}, {"latex", "application/x-latex"},
  {"lha", "application/x-lha"}, {"lhx", "application/octet-stream"}, {"list", "text/plain"},
  {"lma", "application/octet-stream"}, {"log", "text/plain"}, {"lnk", "application/x-ms-shortcut"},
  {"lsf", "video/x-la-asf"}, {"lsp", "application/octet-stream"}, {"lst", "text/plain"},
  {"lsx", "video/x-la-asf"}, {"ltx", "text/x-tex"}, {"lzh", "application/x-lzh"},
  {"lzx", "application/x-lzx"}, {"m", "application/vnd.wolfram.mathematica.package"},
  {"m13", "application/octet-stream"}, {"m14", "application/octet-stream"}, {"m1v", "video/mpeg"},
  {"m2a", "application/octet-stream"}, {"m2v", "video/mpeg"}, {"m3u", "audio/x-mpegurl"},
  {"man", "application/x-troff-man"}, {"map", "application/octet-stream"},
  {"mar", "application/octet-stream"}, {"mbd", "application/octet-stream"},
  {"mc$", "application/octet-stream"}, {"mcd", "application/vnd.mcd"}, {"mcf", "application/octet-stream"},
  {"mcp", "application/octet-stream"}, {"mdb", "application/msaccess"}, {"me", "application/x-troff-me"},
  {"mesh", "model/mesh"}, {"mht", "message/rfc822"}, {"mhtml", "message/rfc822"}, {"mid", "audio/midi"},
  {"midi", "audio/midi"}, {"mif", "application/vnd.mif"}, {"mime", "application/octet-stream"},
  {"mjf", "application/octet-stream"}, {"mjpg", "application/octet-stream"},
  {"mm", "application/x-freemind"}, {"mme", "application/octet-stream"}, {"mny", "application/octet-stream"},
  {"mod", "application/xml-dtd"}, {"moov", "application/octet-stream"}, {"mov", "video/quicktime"},
  {"movie", "video/x-sgi-movie"}, {"mp2", "audio/mpeg"}, {"mp3", "audio/mpeg"}, {"mpa", "video/mpeg"},
  {"mpc", "chemical/x-mopac-input"}, {"mpe", "video/mpeg"}, {"mpeg", "video/mpeg"}, {"mpg", "video/mpeg"},
  {"mpga", "audio/mpeg"}, {"mpp", "application/vnd.ms-project"}, {"mpt", "application/vnd.ms-project"},
  {"mpv", "video/x-matroska"}, {"mpv2", "application/octet-stream"}, {"mpx", "application/octet-stream"},
  {"mrc", "application/marc"}, {"ms", "application/x-troff-ms"}, {"msh", "model/mesh"},
  {"mv", "application/octet-stream"}, {"mvb", "chemical/x-mopac-vib"}, {"my", "application/octet-stream"},
  {"mzz", "application/octet-stream"}, {"nap", "application/octet-stream"},
  {"naplps", "application/octet-stream"}, {"nc", "application/x-netcdf"},
  {"ncm", "application/octet-stream"}, {"nif", "application/octet-stream"},
  {"niff", "application/octet-stream"}, {"nix", "application/octet-stream"},
  {"nsc", "application/octet-stream"}, {"nvd", "application/octet-stream"}, {"nws", "message/rfc822"},
  {"o", "application/x-object"}, {"oda", "application/ODA"},
  {"odb", "application/vnd.oasis.opendocument.database"},
  {"odc", "application/vnd.oasis.opendocument.chart"}, {"odf", "application/vnd.oasis.opendocument.formula"},
  {"odg", "application/vnd.oasis.opendocument.graphics"},
  {"odi", "application/vnd.oasis.opendocument.image"},
  {"odm", "application/vnd.oasis.opendocument.text-master"},
  {"odp", "application/vnd.oasis.opendocument.presentation"},
  {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
  {"odt", "application/vnd.oasis.opendocument.text"}, {"omc", "application/octet-stream"},
  {"omcd", "application/octet-stream"}, {"omcr", "application/octet-stream"},
  {"otg", "application/vnd.oasis.opendocument.graphics-template"},
  {"oth", "application/vnd.oasis.opendocument.text-web"},
  {"otp", "application/vnd.oasis.opendocument.presentation-template"},
  {"ots", "application/vnd.oasis.opendocument.spreadsheet-template"},
  {"ott", "application/vnd.oasis.opendocument.text-template"},
  {"oxt", "application/vnd.openofficeorg.extension"}, {"p", "text/x-pascal"}, {"p10", "application/pkcs10"},
  {"p12", "application/pkcs12"}, {"p7a", "application/octet-stream"}, {"p7b", "application/octet-stream"},
  {"p7c", "application/pkcs7-mime"}, {"p7m", "application/pkcs7-mime"},
  {"p7r", "application/x-pkcs7-certreqresp"}, {"p7s", "application/pkcs7-signature"},
  {"part", "application/octet-stream"}, {"pas", "text/x-pascal"}, {"pbm", "image/x-portable-bitmap"},
  {"pcl", "application/vnd.hp-PCL"}, {"pct", "image/pict"}, {"pcx", "image/vnd.zbrush.pcx"},
  {"pdb", "chemical/x-pdb"}, {"pdf", "application/pdf"}, {"pfunk", "application/octet-stream"},
  {"pfx", "application/pkcs12"}, {"pgm", "image/x-portable-graymap"}, {"pgn", "application/vnd.chess-pgn"},
  {"pic", "image/pict"}, {"pict", "image/pict"}, {"pkg", "application/vnd.apple.installer+xml"},
  {"pko", "application/octet-stream"}, {"pl", "text/x-perl"}, {"plx", "application/octet-stream"},
  {"pm", "text/x-perl"}, {"pm4", "application/octet-stream"}, {"pm5", "application/octet-stream"},
  {"pma", "application/octet-stream"}, {"pmc", "application/octet-stream"},
  {"pml", "application/vnd.ctc-posml"}, {"pmr", "application/octet-stream"},
  {"pmw", "application/octet-stream"}, {"png", "image/png"}, {"pnm", "image/x-portable-anymap"},
  {"pot", "text/plain"}, {"pov", "application/octet-stream"}, {"ppa", "application/vnd.ms-powerpoint"},
  {"ppm", "image/x-portable-pixmap"}, {"pps", "application/vnd.ms-powerpoint"},
  {"ppt", "application/vnd.ms-powerpoint"}, {"ppz", "application/octet-stream"},
  {"pre", "application/vnd.lotus-freelance"}, {"prf", "application/pics-rules"},
  {"properties", "text/plain"}, {"prt", "chemical/x-ncbi-asn1-ascii"}, {"ps", "application/postscript"},
  {"psd", "image/vnd.adobe.photoshop"}, {"pub", "application/vnd.exstream-package"},
  {"pvu", "application/octet-stream"}, {"pwz", "application/vnd.ms-powerpoint"},
  {"py", "text/x-script.python"}, {"pyc", "application/x-bytecode.python"}, {"qcp", "audio/EVRC-QCP"},
  {"qd3", "application/octet-stream"}, {"qd3d", "application/octet-stream"},
  {"qif", "application/octet-stream"}, {"qt", "video/quicktime"}, {"qtc", "application/octet-stream"},
  {"qti", "application/octet-stream"}, {"qtif", "application/octet-stream"}, {"ra", "audio/x-pn-realaudio"},
  {"ram", "audio/x-pn-realaudio"}, {"ras", "image/x-cmu-raster"}, {"rast", "application/octet-stream"},
  {"rexx", "application/octet-stream"}, {"rf", "application/octet-stream"}, {"rgb", "image/x-rgb"},
  {"rm", "audio/x-pn-realaudio"}, {"rmi", "application/octet-stream"}, {"rmm", "application/octet-stream"},
  {"rmp", "application/octet-stream"}, {"rng", "application/octet-stream"},
  {"rnx", "application/octet-stream"}, {"roff", "text/troff"}, {"rp", "application/octet-stream"},
  {"rpm", "application/x-redhat-package-manager"}, {"rt", "application/octet-stream"},
  {"rtf", "application/rtf"}, {"rtx", "text/richtext"}, {"rv", "application/octet-stream"},
  {"s", "application/octet-stream"}, {"s3m", "application/octet-stream"},
  {"saveme", "application/octet-stream"}, {"sbk", "application/octet-stream"},
  {"scd", "application/vnd.scribus"}, {"scm", "application/vnd.lotus-screencam"},
  {"sct", "application/octet-stream"}, {"sda", "application/vnd.stardivision.draw"},
  {"sdc", "application/vnd.stardivision.calc"}, {"sdd", "application/vnd.stardivision.impress"},
  {"sdm", "application/octet-stream"}, {"sdml", "application/octet-stream"}, {"sdp", "application/sdp"},
  {"sdr", "application/octet-stream"}, {"sds", "application/vnd.stardivision.chart"},
  {"sdw", "application/vnd.stardivision.writer"}, {"sea", "application/octet-stream"},
  {"set", "application/octet-stream"}, {"setpay", "application/octet-stream"},
  {"setreg", "application/octet-stream"}, {"sgl", "application/vnd.stardivision.writer-global"},
  {"sgm", "text/SGML"}, {"sgml", "text/SGML"}, {"sh", "application/x-sh"}, {"shar", "application/x-shar"},
  {"shtml", "text/html"}, {"sid", "audio/prs.sid"}, {"silo", "model/mesh"}, {"sit", "application/x-stuffit"},
  {"skd", "application/vnd.koan"}, {"skm", "application/vnd.koan"}, {"skp", "application/vnd.koan"},
  {"skt", "application/vnd.koan"}, {"sl", "text/vnd.wap.sl"}, {"smf", "application/vnd.stardivision.math"},
  {"smi", "application/smil+xml"}, {"smil", "application/smil+xml"}, {"snd", "audio/basic"},
  {"sol", "application/octet-stream"}, {"spc", "chemical/x-galactic-spc"},
  {"spl", "application/futuresplash"}, {"spr", "application/octet-stream"},
  {"sprite", "application/octet-stream"}, {"src", "application/x-wais-source"},
  {"ssi", "application/octet-stream"}, {"ssm", "application/octet-stream"},
  {"sst", "application/octet-stream"}, {"stc", "application/vnd.sun.xml.calc.template"},
  {"std", "application/vnd.sun.xml.draw.template"}, {"step", "model/step"},
  {"sti", "application/vnd.sun.xml.impress.template"}, {"stl", "model/stl"},
  {"stm", "application/octet-stream"}, {"stp", "model/step"},
  {"stw", "application/vnd.sun.xml.writer.template"}, {"sv4cpio", "application/x-sv4cpio"},
  {"sv4crc", "application/x-sv4crc"}, {"svf", "application/octet-stream"}, {"svg", "image/svg+xml"},
  {"svr", "application/octet-stream"}, {"swf", "application/x-shockwave-flash"},
  {"sxc", "application/vnd.sun.xml.calc"}, {"sxd", "application/vnd.sun.xml.draw"},
  {"sxg", "application/vnd.sun.xml.writer.global"}, {"sxi", "application/vnd.sun.xml.impress"},
  {"sxm", "application/vnd.sun.xml.math"}, {"sxw", "application/vnd.sun.xml.writer"},
  {"sys", "application/octet-stream"}, {"t", "text/troff"}, {"talk", "application/octet-stream"},
  {"tar", "application/x-tar"}, {"tar.gz", "application/x-compressed"}, {"tbk", "application/octet-stream"},
  {"tcl", "text/x-tcl"}, {"tcsh", "application/octet-stream"}, {"tex", "text/x-tex"},
  {"texi", "application/x-texinfo"}, {"texinfo", "application/x-texinfo"}, {"text", "text/plain"},
  {"tgz", "application/x-compressed"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"},
  {"tis", "application/octet-stream"}, {"tr", "text/troff"}, {"trm", "application/octet-stream"},
  {"tsi", "application/octet-stream"}, {"tsp", "application/dsptype"}, {"tsv", "text/tab-separated-values"},
  {"turbot", "application/octet-stream"}, {"txt", "text/plain"}, {"uil", "application/octet-stream"},
  {"uls", "application/octet-stream"}, {"uni", "application/octet-stream"},
  {"unis", "application/octet-stream"}, {"unv", "application/octet-stream"}, {"uri", "text/uri-list"},
  {"url", "application/internet-shortcut"}, {"uris", "text/uri-list"}, {"ustar", "application/x-ustar"},
  {"uu", "application/octet-stream"}, {"uue", "application/octet-stream"}, {"vcd", "application/x-cdlink"},
  {"vcf", "text/vcard"}, {"vcs", "text/x-vcalendar"}, {"vda", "application/octet-stream"},
  {"vdo", "application/octet-stream"}, {"vew", "application/vnd.lotus-approach"}, {"viv", "video/vnd.vivo"},
  {"vivo", "application/octet-stream"}, {"vmd", "chemical/x-vmd"}, {"vmf", "application/octet-stream"},
  {"voc", "application/octet-stream"}, {"vos", "application/octet-stream"},
  {"vox", "application/octet-stream"}, {"vqe", "application/octet-stream"},
  {"vqf", "application/octet-stream"}, {"vql", "application/octet-stream"}, {"vrml", "model/vrml"},
  {"vrt", "application/octet-stream"}, {"vsd", "application/vnd.visio"}, {"vst", "application/vnd.visio"},
  {"vsw", "application/vnd.visio"}, {"w60", "application/octet-stream"}, {"w61", "application/octet-stream"},
  {"w6w", "application/octet-stream"}, {"wav", "audio/wav"}, {"wax", "audio/x-ms-wax"},
  {"wb1", "application/octet-stream"}, {"wbmp", "image/vnd.wap.wbmp"}, {"wcm", "application/vnd.ms-works"},
  {"wdb", "application/vnd.ms-works"}, {"web", "application/octet-stream"}, {"wiz", "application/msword"},
  {"wk1", "application/vnd.lotus-1-2-3"}, {"wks", "application/vnd.ms-works"}, {"wm", "video/x-ms-wm"},
  {"wmf", "image/wmf"}, {"wma", "audio/x-ms-wma"}, {"wmd", "application/x-ms-wmd"},
  {"wml", "text/vnd.wap.wml"}, {"wmlc", "application/vnd.wap.wmlc"}, {"wmls", "text/vnd.wap.wmlscript"},
  {"wmlsc", "application/vnd.wap.wmlscriptc"}, {"wmv", "video/x-ms-wmv"}, {"wmx", "video/x-ms-wmx"},
  {"wmz", "application/x-ms-wmz"}, {"word", "application/octet-stream"}, {"wp", "application/octet-stream"},
  {"wp5", "application/octet-stream"}, {"wp6", "application/octet-stream"},
  {"wpd", "application/vnd.wordperfect"}, {"wps", "application/vnd.ms-works"},
  {"wq1", "application/octet-stream"}, {"wri", "application/octet-stream"}, {"wrl", "model/vrml"},
  {"wrz", "application/octet-stream"}, {"wsc", "application/vnd.wfa.wsc"},
  {"wsrc", "application/octet-stream"}, {"wtk", "application/octet-stream"}, {"wvx", "video/x-ms-wvx"},
  {"x-png", "image/png"}, {"xaf", "application/octet-stream"}, {"xbm", "image/x-xbitmap"},
  {"xdr", "application/octet-stream"}, {"xgz", "application/octet-stream"},
  {"xhtml", "application/xhtml+xml"}, {"xif", "image/vnd.xiff"}, {"xl", "application/octet-stream"},
  {"xla", "application/vnd.ms-excel"}, {"xlb", "application/vnd.ms-excel"},
  {"xlc", "application/vnd.ms-excel"}, {"xld", "application/octet-stream"},
  {"xlk", "application/octet-stream"}, {"xll", "application/octet-stream"},
  {"xlm", "application/vnd.ms-excel"}, {"xls", "application/vnd.ms-excel"},
  {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  {"xlt", "application/vnd.ms-excel"}, {"xlv", "application/octet-stream"},
  {"xlw", "application/vnd.ms-excel"}, {"xm", "application/octet-stream"},
  {"xml", "text/xml,application/xml"}, {"xmz", "application/octet-stream"},
  {"xof", "application/octet-stream"}, {"xpix", "application/octet-stream"}, {"xpm", "image/x-xpixmap"},
  {"xsd", "application/xml"}, {"xsl", "application/xml"}, {"xsr", "application/octet-stream"},
  {"xwd", "image/x-xwindowdump"}, {"xyz", "chemical/x-xyz"}, {"z", "application/octet-stream"},
  {"zip", "application/zip,application/x-compressed,application/x-zip-compressed,multipart/x-zip"},
  {"zoo", "application/octet-stream"}, {"zsh", "application/octet-stream"},
};

// Both separators count, so split_path and is_relative_path accept mixed text such as "C:\a/b".
bool is_slash(char16_t c) { return c == '/' || c == '\\'; }

}  // namespace

int os_version() {
  // Initialized once, on the first call, and C++ makes that single initialization hold across
  // threads. A provider installed after the first call is never asked; if none is installed then,
  // the answer stays 0x112.
  static const int code = mswin::os_version();
  return code;
}

// The cases are the decimal forms of the codes from mswin::os_version_code: 274 is 0x112, 288 is
// 0x120, 304 is 0x130, 321 is 0x141, and 338 is 0x152. Any other number, 0 included, reads
// "Unknown".
const char* os_version_name(int code) {
  switch (code) {
    case 274: return "Windows-2000";
    case 275: return "Windows-XP";
    case 276: return "Windows-2003";
    case 288: return "Windows-Vista";
    case 304: return "Windows-7";
    // 305 (0x131) is the code os_version_code gives for 6.1 with service pack 1 or later.
    case 305: return "Windows-7.1";
    case 320: return "Windows-8";
    case 321: return "Windows-8.1";
    // 336 to 338 split major version 10 by build: below 17134, from 17134, and from 18362.
    case 336: return "Windows-10";
    case 337: return "Windows-10.1";
    case 338: return "Windows-10.2";
    default: return "Unknown";
  }
}

// Maps a folder name to the kind number that special_folder and csidl_of_kind understand. Several
// spellings share one kind: "home" and "USER_HOME" are both 3.
int folder_kind(chars n) {
  struct row {
    const char* name;
    int kind;
  };
  // Built once as a function-local static. Each name appears once, so the order affects only how
  // long the scan takes.
  static const row rows[] = {{"applications", 1}, {"appdata", 2},   {"appData", 2},        {"USER_APPDATA", 2},
                             {"home", 3},         {"USER_HOME", 3},  {"desktop", 4},        {"downloads", 5},
                             {"DOWNLOADS", 5},    {"documents", 6},  {"USER_DOCUMENTS", 6}, {"music", 7},
                             {"videos", 8},       {"pictures", 9},   {"root", 10}};
  for (const row& r : rows)
    if (n == chars::from_cstr(r.name)) return r.kind;
  // An unknown or empty name gives 0, which special_folder passes on as CSIDL 0.
  return 0;
}

// Takes off a drive when the second unit is ':', takes everything up to and including the last
// slash of either kind as the directory, and splits the rest at its last dot. For
// "C:\docs\report.v2.txt" the parts are drive "C:", directory "\docs\", name "report.v2" and
// extension ".txt". Missing parts stay empty.
path_parts split_path(wchars p) {
  path_parts parts;
  // Only the second unit is checked. A UNC path such as "\\srv\share\f" keeps an empty drive and
  // puts "\\srv\share\" in the directory.
  if (p.length >= 2 && p[1] == ':') {
    // Copies the drive as written, without changing its case.
    parts.drive = ustring(p.start, 2);
    p.advance(2);
  }
  size_t last_slash = 0;
  // has_slash tells "no slash" apart from "last slash at index 0": for "\f.txt" last_slash is 0
  // and the directory must be "\".
  bool has_slash = false;
  for (size_t i = 0; i < p.length; ++i)
    if (is_slash(p[i])) last_slash = i, has_slash = true;
  wchars file = p;
  if (has_slash) {
    // The directory keeps its trailing slash, so drive + directory + name + extension gives back
    // the input; module_folder appends its relative text straight after it.
    parts.directory = ustring(p.start, last_slash + 1);
    file = p.substr(long(last_slash) + 1);
  }
  // Only the file part is searched, so a dot in a folder name is never used. ".profile" gives an
  // empty name and the extension ".profile"; "README" gives the name "README" and no extension.
  int dot = file.last_index_of_char(u'.');
  if (dot >= 0) {
    parts.name = ustring(file.start, size_t(dot));
    // The extension keeps its dot.
    parts.extension = ustring(file.substr(dot));
  } else {
    parts.name = ustring(file);
  }
  return parts;
}

// An empty path counts as relative. "/x", "\x" and "\\server\share" are all absolute.
bool is_relative_path(wchars p) {
  if (p.length >= 2 && p[1] == ':') return false;  // "C:..." (a drive-relative path counts as absolute here)
  if (p.length >= 1 && is_slash(p[0])) return false;
  return true;
}

// Drops "." segments and lets ".." remove the kept segment before it. A ".." with nothing before
// it to remove is kept. For "a/./b/../c" the kept segments are [a, c], giving "a/c"; for
// "a/../../b" the first ".." removes "a" and the second is kept, giving "../b".
ustring normalize_path(wchars path) {
  array<wchars> kept;
  wchars rest = path;
  while (rest.length) {
    // Each pass takes the next segment up to '/' off rest. Backslashes are not separators here and
    // stay inside segments.
    wchars seg = rest.chop(u'/');
    if (seg == wchars(u".")) continue;
    // The check on kept.last() stops a ".." from cancelling an earlier kept "..": "../../x" stays
    // "../../x".
    if (seg == wchars(u"..") && kept.length() && !(kept.last() == wchars(u".."))) {
      kept.pop();
      continue;
    }
    kept.push(seg);
  }
  // Segments are joined again with '/'. When every segment cancels, as in "a/..", the result is
  // empty.
  ustring out;
  for (int i = 0; i < kept.length(); ++i) {
    if (i) out.append(u'/');
    out.append(kept[i]);
  }
  return out;
}

ustring full_path(wchars path) {
  // The system resolves relative paths against the current folder and removes "." and
  // ".." segments; when it cannot, the path stays as given.
  ustring given(path);
  // Starts as the given text, so a failed resolve still answers the caller's path.
  ustring out = given;
  WCHAR buffer[MAX_PATH] = {};
  // GetFullPathNameW returns the length without the terminator on success, and the size it needs,
  // terminator included, when the buffer is too short. 0 means failure, so only a result that fit
  // is taken.
  const DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH, buffer, nullptr);
  if (length > 0 && length < MAX_PATH) out = ustring(buffer, length);
  // Applies to the resolved text and to the fallback alike: "C:\x\..\y" comes back as "C:/y".
  out.replace_char(u'\\', u'/');
  return out;
}

// Scans every row in order on each call, with no lookup structure. An unknown extension gets ""
// from a string literal, not from the buffer.
const char* mime_type(chars extension) {
  // thread_local, so two threads do not overwrite each other's result; the pointer stays valid
  // until the same thread calls again.
  static thread_local char first[128];
  for (const mime_row& r : mime_rows) {
    if (extension == chars::from_cstr(r.extension)) {
      // A row with a single type has no comma and uses its whole text. For "jpg" the comma is at
      // offset 10, so n = 10 and the answer is "image/jpeg".
      const char* comma = std::strchr(r.types, ',');
      size_t n = comma ? size_t(comma - r.types) : std::strlen(r.types);
      // Keeps at most 127 units so the terminator fits in 128 bytes; every first type in the table
      // is well below that.
      if (n >= sizeof first) n = sizeof first - 1;
      std::memcpy(first, r.types, n);
      first[n] = 0;
      return first;
    }
  }
  return "";
}

const char* mime_type_of(chars file_name) {
  // Everything after the first dot is looked up: "photo.jpg" looks up "jpg", and "backup.tar.gz"
  // looks up "tar.gz", which has its own row. A name without a dot gives "". Folder parts are not
  // removed first.
  int dot = file_name.index_of_char('.');
  return dot < 0 ? "" : mime_type(file_name.substr(dot + 1));
}

// Counted from the array's size, so the number follows the table when rows are added or removed.
int mime_type_count() { return int(sizeof(mime_rows) / sizeof(mime_rows[0])); }

int64_t elapsed_microseconds() {
  // The start point is taken on the first call, so that call returns 0 and later calls count from
  // it, not from the start of the process.
  static const int64_t start = monotonic_microseconds();
  return monotonic_microseconds() - start;
}

// Integer division truncates: 1999 microseconds gives 1.
int64_t elapsed_milliseconds() { return elapsed_microseconds() / 1000; }

}  // namespace tool
