#include "tests/support/Failures.h"

#include <quovar/TList_vector.h>
#include <quovar/qvstring_vector.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{

using Orvesta::qvstring;
using Orvesta::qvstring_vector;
using Orvesta::TList_vector;

static_assert(std::random_access_iterator<qvstring_vector::iterator>);
static_assert(std::random_access_iterator<TList_vector::const_iterator>);

qvstring_vector Letters(const std::string& letters)
{
    qvstring_vector strings;
    for (const char letter : letters)
        strings.push_back(qvstring(1, letter));
    return strings;
}

std::string Joined(const qvstring_vector& strings)
{
    std::string joined;
    for (const qvstring& text : strings)
        joined.append(text.c_str(), text.size());
    return joined;
}

template <class Vector>
class BothVectors : public testing::Test
{
};
using Vectors = testing::Types<qvstring_vector, TList_vector>;
TYPED_TEST_SUITE(BothVectors, Vectors, );

TYPED_TEST(BothVectors, AnEmptyVectorHasNullIteratorsThatInsertAndEraseAccept)
{
    const typename TypeParam::iterator null;
    const auto vector = std::make_unique<TypeParam>();
    vector->reserve(1);
    vector->pop_back();
    EXPECT_TRUE(vector->begin() == null && std::as_const(*vector).end() == null);

    for (size_t size = 1; size <= 3; ++size)
    {
        const auto inserted = vector->insert(vector->end(), {});
        EXPECT_EQ(vector->size(), size);
        EXPECT_EQ(&*inserted, &vector->back());
    }

    auto position = vector->begin();
    while (position != vector->end())
        position = vector->erase(position);
    EXPECT_TRUE(vector->empty() && position == null);
    EXPECT_GE(vector->capacity(), 3u);
}

TYPED_TEST(BothVectors, RefusesAnIndexOrLengthOutOfRange)
{
    TypeParam vector;
    vector.resize(3, {});
    const size_t tooMany = vector.max_size() + 1;
    const auto noElement = FailsWith<std::out_of_range>("invalid vector<T> subscript");
    const auto tooLong = FailsWith<std::length_error>("vector<T> too long");

    EXPECT_THAT([&] { vector.at(3); }, noElement);
    EXPECT_THAT([&] { std::as_const(vector).at(3); }, noElement);
    EXPECT_THAT([&] { vector.reserve(tooMany); }, tooLong);
    EXPECT_THAT([&] { vector.resize(tooMany, {}); }, tooLong);
    EXPECT_THAT([&] { vector.assign(tooMany, {}); }, tooLong);
    EXPECT_EQ(&vector.at(2), &vector.back());
}

template <class Iterator, class Element>
void ExpectMovesLikeAPointer(Iterator position, const Element* first)
{
    const Iterator start = position;
    EXPECT_EQ(&*position++, first);
    EXPECT_EQ(&*++position, first + 2);
    EXPECT_EQ(&*position--, first + 2);
    EXPECT_EQ(&*--position, first);
    EXPECT_EQ(&*(position += 3), first + 3);
    EXPECT_EQ(&*(position -= 1), first + 2);
    EXPECT_EQ(&position[-1], first + 1);
    EXPECT_EQ((1 + position).operator->(), first + 3);
    EXPECT_EQ(start - position, -2);
    EXPECT_TRUE(start < position && position > start && start <= position - 2 && start + 2 >= position);
    EXPECT_FALSE(start < position - 2 || start > position - 2 || position <= start || start >= position);
}

TYPED_TEST(BothVectors, IteratorsMoveLikePointers)
{
    TypeParam vector;
    vector.assign(4, {});
    ExpectMovesLikeAPointer(vector.begin(), &vector.front());
    ExpectMovesLikeAPointer(std::as_const(vector).begin(), &vector[0]);
}

TEST(StringVector, EditsAndSortsAndCopiesIndependently)
{
    qvstring_vector strings = Letters("dbxa");
    EXPECT_STREQ(*strings.erase(strings.begin() + 2), "a");
    EXPECT_STREQ(*strings.insert(strings.begin() + 1, "c"), "c");
    strings.insert(0, "e");
    strings.erase(1);
    const qvstring_vector copy = strings;

    std::sort(strings.begin(), strings.end());
    EXPECT_EQ(Joined(strings), "abce");
    EXPECT_EQ(Joined(strings.assign(strings)), "abce");
    EXPECT_EQ(Joined(strings.assign(copy)), "ecba");
    EXPECT_EQ(Joined(strings = qvstring_vector(2, "ab")), "abab");
    strings.clear();
    EXPECT_TRUE(strings.empty());
}

TEST(StringVector, TakesItsOwnElementAsTheValueWhileTheStorageMoves)
{
    qvstring_vector strings = Letters("ab");
    strings.resize(5, strings[0]);
    EXPECT_EQ(Joined(strings), "abaaa");
    strings.insert(0, strings[1]);
    EXPECT_EQ(Joined(strings), "babaaa");
    strings.assign(100, strings[1]);
    EXPECT_EQ(Joined(strings), std::string(100, 'a'));
}

TEST(StringVector, AMovedElementEndsAtItsFirstNul)
{
    qvstring_vector strings(1, "ab");
    strings[0].resize(5);
    EXPECT_EQ(strings.begin()->size(), 5u);
    strings.reserve(strings.capacity() + 1);
    EXPECT_EQ(strings.begin()->size(), 2u);
}

TEST(DeviceVector, CompoundMovesOfAConstIteratorReturnACopy)
{
    TList_vector list(3);
    const TList_vector::iterator middle = list.begin() + 1;
    const TList_vector::const_iterator constMiddle = middle;
    EXPECT_EQ(&*(middle += 1), &list[2]);
    EXPECT_EQ(&*(middle -= 1), &list[0]);
    EXPECT_EQ(&*(constMiddle += 1), &list[2]);
    EXPECT_EQ(&*(constMiddle -= 1), &list[0]);
    EXPECT_THAT([&] { middle->GetSN(); }, FailsOnNullPointer());
}

} // namespace
