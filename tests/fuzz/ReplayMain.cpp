// Stands in for libFuzzer's main: runs the fuzzer once on each file that the command line names.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        std::cerr << argv[i] << '\n';
        std::ifstream file(argv[i], std::ios::binary);
        if (!file)
            return 1;
        const std::vector<uint8_t> input(std::istreambuf_iterator<char>(file), {});
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return argc > 1 ? 0 : 1;
}
