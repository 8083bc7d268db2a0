/*
 * Checks the error-text lookup, the information a raised WinException carries, the plain Exception
 * raised with a message, and catching through every base type. The raising tests use the macros,
 * so the recorded function and file are those of the test itself.
 */
#include "win-common/src/win_exception.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <gtest/gtest.h>

#include "win-common/src/throw_win_error.h"

namespace WinCommon {
namespace {

TEST(WinExceptionTest, ErrorTextIsTheSystemMessageOrTheDecimalCode) {
  // 0 skips the system lookup and gives its decimal form.
  EXPECT_EQ(GetErrorText(0), "0");
  EXPECT_EQ(GetErrorText(5), "Access is denied.\r\n");  // exactly as the system gives it
  EXPECT_EQ(GetErrorText(259), "No more data is available.\r\n");
  // A code with no system message falls back to its decimal form.
  EXPECT_EQ(GetErrorText(12345), "12345");
  // The largest 32-bit code prints as unsigned decimal, not as -1.
  EXPECT_EQ(GetErrorText(0xFFFFFFFFul), "4294967295");
}

TEST(WinExceptionTest, CarriesCodeTextAndThrowSite) {
  try {
    WINCOMMON_THROW_WIN_ERROR(2);
    FAIL() << "no exception";
  } catch (const boost::exception& e) {
    EXPECT_EQ(GetErrorMessage(e), "The system cannot find the file specified.\r\n");
    ASSERT_NE(boost::get_error_info<win_error_>(e), nullptr);
    EXPECT_EQ(*boost::get_error_info<win_error_>(e), 2u);
    ASSERT_NE(boost::get_error_info<boost::throw_function>(e), nullptr);
    // The recorded function is the gtest body method in which the macro was expanded.
    EXPECT_NE(std::string(*boost::get_error_info<boost::throw_function>(e)).find("TestBody"), std::string::npos);
    ASSERT_NE(boost::get_error_info<boost::throw_file>(e), nullptr);
    EXPECT_NE(std::string(*boost::get_error_info<boost::throw_file>(e)).find("win_exception_test.cpp"),
              std::string::npos);
    // what() is the fixed text for every library exception. The details are read from the error
    // information instead.
    EXPECT_STREQ(dynamic_cast<const std::exception&>(e).what(), "Unknown exception");
    EXPECT_NE(dynamic_cast<const WinException*>(&e), nullptr);
  }
}

TEST(WinExceptionTest, APlainExceptionHasAMessageButNoCode) {
  try {
    WINCOMMON_THROW_MESSAGE("PathHelpers::GetModuleFileName failed");
    FAIL() << "no exception";
  } catch (const WinException&) {
    // This handler comes before the one for Exception, so reaching it would mean the message macro
    // raised the derived type.
    FAIL() << "a plain failure is no Windows failure";
  } catch (const Exception& e) {
    EXPECT_EQ(GetErrorMessage(e), "PathHelpers::GetModuleFileName failed");
    EXPECT_EQ(boost::get_error_info<win_error_>(e), nullptr);
  }
}

TEST(WinExceptionTest, MessageOfAnExceptionWithoutOneIsEmpty) {
  // An exception built without error_message_ gives an empty message, even when it carries a code.
  EXPECT_EQ(GetErrorMessage(WinException() << win_error_(5)), "");
  EXPECT_EQ(GetErrorMessage(Exception()), "");
}

TEST(WinExceptionTest, HandlersOfEveryBaseCatchIt) {
  EXPECT_THROW(WINCOMMON_THROW_WIN_ERROR(5), std::exception);
  EXPECT_THROW(WINCOMMON_THROW_WIN_ERROR(5), boost::exception);
  EXPECT_THROW(WINCOMMON_THROW_WIN_ERROR(5), Exception);
  EXPECT_THROW(WINCOMMON_THROW_WIN_ERROR(5), WinException);
}

}  // namespace
}  // namespace WinCommon
