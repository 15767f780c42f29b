// What holds for POSIX paths only.
#include "TLClass/TLClassXML/XMLLoader.h"
#include "tests/tlclass/services/Fixtures.h"

TEST(DescriptionUrl, ThreeSlashesBeginAnAbsolutePath)
{
    EXPECT_EQ(CXMLLoader::__AnalyzeUrl("file:///opt/Cam.xml?SchemaVersion=1.0.0").fileName, "/opt/Cam.xml");
}
