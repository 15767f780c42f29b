#pragma once

#include "platform/genapi/Interfaces.h"

#include <iosfwd>

namespace GenApi
{
/// The settings of a node map as a script of names and values.
class CFeatureBag
{
public:
    /// One write of the script.
    struct Line
    {
        GenICam::gcstring name;
        GenICam::gcstring value;
    };

    /// Replaces the content by every streamable feature that can be read and written, for each value of its
    /// selectors, and leaves the selectors as they were. Keeps at most `MaxNumEntries` lines unless that is negative.
    /// Returns the number of lines.
    int64_t StoreToBag(INodeMap* pNodeMap, int MaxNumEntries = -1);

    /// Applies the content, and appends to `pErrorList` one text for each feature that could not be applied; true when
    /// there was none. Access and range are always checked; `Verify` also asks the device for its error after a write.
    bool LoadFromBag(INodeMap* pNodeMap, bool Verify = true, GenICam::gcstring_vector* pErrorList = nullptr);

    /// Three comment lines, then name, TAB and value on each line. A value is written as it is, except that its line
    /// ends become "\x0A" and "\x0D", and a backslash that would read as one of the three escapes becomes "\x5C".
    friend std::ostream& operator<<(std::ostream& out, const CFeatureBag& bag);
    /// Reads to the end of the stream.
    friend std::istream& operator>>(std::istream& in, CFeatureBag& bag);

private:
    GenICam::gcstring m_name;
    std::vector<Line> m_lines;
};
} // namespace GenApi
