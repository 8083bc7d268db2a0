#pragma once

// Finds Microsoft Office applications on the machine: first among the installed Windows
// Installer products, whose codes Office lays out in a fixed way, then among the
// Click-to-Run installations recorded in the registry. Registry and file-system failures
// raise WinCommon::WinException; nothing is logged or cached.

#include <cstddef>
#include <string>

class OfficeDetection {
 public:
  // Fixed numbers: callers pass them as plain integers.
  enum Application : int { Outlook = 0, Word = 1, Excel = 2, PowerPoint = 3, Publisher = 4 };
  // Generation 0 also covers the releases before 2003 that share its product codes.
  enum Generation : int { Office2003 = 0, Office2007 = 1, Office2010 = 2, Office2013 = 3, Office2016 = 4 };
  enum Bitness : int { Bits32 = 0, Bits64 = 1 };

  // Is the application of that generation and bitness installed? An application outside
  // 0-4 is a caller error and raises std::out_of_range; any other generation or bitness
  // is simply not found.
  static bool IsAppInstalled(int application, int generation, int bitness);

  // The product code belongs to the generation and the product contains the application
  // (its own product, or a suite with the application's feature installed).
  static bool ProductHasApp(int generation, int application, const std::u16string& productCode);

  // The code carries the application's own product id of the generation at `position`,
  // and the application's feature is installed locally or to run from the source.
  static bool MatchesAppProduct(const std::u16string& productCode, int application, int generation,
                                std::size_t position);

  // The code's platform digit says the bitness (0 32-bit, 1 64-bit).
  static bool MatchesBitness(int bitness, const std::u16string& productCode);

  // A Click-to-Run entry of the version ("16.0") names the application's file, and that
  // file exists. Bitness 0 reads the process's own registry view, 1 the 64-bit view.
  static bool IsClickToRunAppPresent(const std::u16string& applicationName, const std::u16string& version,
                                     int bitness);
};
