// Number pictures for the counts in the download progress texts.
//
// FormatPicture places a number's digits into a picture such as "Z,ZZ9" from
// the right: 'Z' and '9' take digits, other characters stay; once the digits
// run out a '9' shows 0, a 'Z' a blank, and a separator next to a blank or
// below a 'Z' a blank.  Pure; any thread.
#ifndef BOOTLINE_APP_PICTURE_FORMAT_H_
#define BOOTLINE_APP_PICTURE_FORMAT_H_

#include <string>
#include <string_view>

namespace bootline {

// The picture-long text for the number in `number_text` (read as atoi reads
// it).  A negative number's '-' goes before its first digit when a blank is
// left for it.
std::string FormatPicture(std::string_view picture, std::string_view number_text);

}  // namespace bootline

#endif  // BOOTLINE_APP_PICTURE_FORMAT_H_
