/*
 * Builds a throwaway directory tree that imitates Linux system files, lets HardwareProfile::read
 * turn it into HardwareFacts, and compares the facts and the text that report makes of them. Other
 * tests skip the tree and fill HardwareFacts or GPUInfo by hand to check the wording, the scoring
 * into machine classes and the choice of hardware encoders. SetUp makes a new directory for each
 * fixture test, so a test sees just the files it has put there itself before calling read.
 */
#include "model/hardware_profile.h"

#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

constexpr quint64 GiB = 1ull << 30;

// A fake root with the /proc, /sys and /etc files the profile reads.
class HardwareFixture : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(); }

    QString root() const { return dir_->path(); }

    // Parent folders are made first because QFile::open does not create them. A failed ASSERT_TRUE
    // leaves just this function: the test is marked as failed, but the caller goes on.
    void put(const QString& relative, const QByteArray& text)
    {
        const QString path = dir_->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A capacity of 0 writes no cpu_capacity file; the desktop test relies on this to get no
    // performance core count.
    void cpu(int n, int package, int core, int capacity = 0)
    {
        const QString dir = QStringLiteral("sys/devices/system/cpu/cpu%1/").arg(n);
        put(dir + "topology/physical_package_id", QByteArray::number(package) + "\n");
        put(dir + "topology/core_id", QByteArray::number(core) + "\n");
        if (capacity)
            put(dir + "cpu_capacity", QByteArray::number(capacity) + "\n");
    }

    // A DRM card whose device sits at the given path below sys/devices.
    void card(int n, const QString& devicePath, const QByteArray& vendor, const QByteArray& device,
        const QByteArray& driver, const QByteArray& vram = {})
    {
        const QString dev = "sys/devices/" + devicePath;
        put(dev + "/vendor", vendor + "\n");
        put(dev + "/device", device + "\n");
        put(dev + "/uevent", "DRIVER=" + driver + "\nPCI_CLASS=30000\n");
        // Without vram the file is left out; the integrated card in the desktop test then shows
        // 0.0 GB.
        if (!vram.isEmpty())
            put(dev + "/mem_info_vram_total", vram + "\n");
        const QString cardDir = dir_->filePath(QStringLiteral("sys/class/drm/card%1").arg(n));
        QDir().mkpath(cardDir);
        // As in sysfs, the class entry is a symbolic link, so the card's place on the PCI bus can
        // be found from the link's target.
        ASSERT_TRUE(QFile::link(dir_->filePath(dev), cardDir + "/device"));
        // A connector entry such as card0-HDMI-A-1 also begins with "card" but is no graphics
        // device. The desktop test's count of two GPUs holds only if read passes over it.
        QDir().mkpath(dir_->filePath(QStringLiteral("sys/class/drm/card%1-HDMI-A-1").arg(n)));
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(HardwareFixture, DesktopWithIntegratedAndDiscreteGraphics)
{
    QByteArray cpuinfo;
    // The core ids run 0, 1, 0, 1 in one package, so four threads share two physical cores.
    for (int i = 0; i < 4; ++i)
        cpuinfo += "processor\t: " + QByteArray::number(i)
            + "\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz\n"
              "physical id\t: 0\ncore id\t\t: "
            + QByteArray::number(i % 2) + "\n\n";
    put("proc/cpuinfo", cpuinfo);
    for (int i = 0; i < 4; ++i)
        cpu(i, 0, i % 2);
    put("sys/devices/system/cpu/cpu4/online", "0\n"); // offline: no topology
    put("proc/meminfo", "MemTotal:       16000000 kB\nMemAvailable:    9000000 kB\n");
    put("sys/devices/system/memory/block_size_bytes", "8000000\n"); // 128 MiB, hexadecimal
    // 128 online blocks of 128 MiB make the expected 16 GiB, while MemTotal alone would give about
    // 15.3 GiB. Block 200 is offline and must not be counted.
    for (int i = 0; i < 128; ++i)
        put(QStringLiteral("sys/devices/system/memory/memory%1/online").arg(i), "1\n");
    put("sys/devices/system/memory/memory200/online", "0\n");
    put("sys/class/dmi/id/product_name", "OptiPlex 7070\n");
    card(0, "pci0000:00/0000:00:02.0", "0x8086", "0x3e92", "i915");
    // This card sits behind a PCI bridge, unlike the first one. Its 8589934592 bytes are 8 GiB,
    // reported as 8.0 GB.
    card(1, "pci0000:00/0000:00:01.0/0000:01:00.0", "0x1002", "0x67df", "amdgpu", "8589934592");
    // PRETTY_NAME has to win over NAME, and its quotes must be stripped.
    put("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");

    HardwareFacts facts = HardwareProfile::read(root(), "x86_64");
    EXPECT_EQ(facts.modelID, "OptiPlex 7070");
    EXPECT_EQ(facts.cpuName, "Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz");
    EXPECT_EQ(facts.physicalCores, 2);
    EXPECT_EQ(facts.logicalCores, 4);
    EXPECT_EQ(facts.performanceCores, std::nullopt);
    EXPECT_EQ(facts.memoryBytes, 16 * GiB);
    EXPECT_EQ(facts.distribution, "Debian GNU/Linux 12 (bookworm)");
    ASSERT_EQ(facts.gpus.size(), 2u);
    EXPECT_TRUE(facts.gpus[0].unified && facts.gpus[0].lowPower);
    EXPECT_FALSE(facts.gpus[1].unified || facts.gpus[1].lowPower || facts.gpus[1].external);
    EXPECT_EQ(facts.gpus[1].vendor, 0x1002u);

    // Filled in by hand, so the report does not depend on the encoders of the machine that runs
    // the test.
    facts.hardwareEncoders = {"H.264", "HEVC"};
    const QStringList expected = {
        "Model: OptiPlex 7070  ·  x86-64 computer", "Processor: Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz",
        "Cores: 2 physical, 4 threads", "Memory: 16 GB",
        "Graphics 1: Intel graphics 3e92 (i915), Integrated GPU (shared memory), 0.0 GB usable",
        "Graphics 2: AMD graphics 67df (amdgpu), Graphics card, 8.0 GB usable",
        "Hardware video encoders: H.264, HEVC",
        "Machine class: Studio (solid all-rounder)", // 2 + 16/8 + 8/2 + 0 = 8
    };
    EXPECT_EQ(HardwareProfile::report(facts), expected);
}

TEST_F(HardwareFixture, ArmBoardWithoutGraphics)
{
    // There is no "model name" entry here, so the processor gets the general name for the
    // architecture passed to read.
    put("proc/cpuinfo",
        "processor\t: 0\nBogoMIPS\t: 108.00\n\nprocessor\t: 1\n\nprocessor\t: 2\n\nprocessor\t: 3\n\n"
        "Model\t\t: Raspberry Pi 4 Model B Rev 1.4\n");
    // Two cores have capacity 1024 and two have 512; the two with the higher value count as
    // performance cores.
    for (int i = 0; i < 4; ++i)
        cpu(i, 0, i, i < 2 ? 1024 : 512);
    // No memory blocks are put here, so MemTotal decides: 3884040 kB is about 3.7 GiB and is shown
    // as 4 GB.
    put("proc/meminfo", "MemTotal:        3884040 kB\n");
    // Device-tree strings end with a zero byte. The explicit length of 31, 30 characters and that
    // byte, keeps it in the file, and the report must show the model without it.
    put("proc/device-tree/model", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    // With no etc/os-release in the tree, the copy below usr/lib has to be used, here with single
    // quotes.
    put("usr/lib/os-release", "PRETTY_NAME='Raspbian GNU/Linux 11 (bullseye)'\n");

    const HardwareFacts facts = HardwareProfile::read(root(), "arm64");
    EXPECT_EQ(facts.performanceCores, 2);
    EXPECT_EQ(facts.distribution, "Raspbian GNU/Linux 11 (bullseye)");
    const QStringList expected = {
        "Model: Raspberry Pi 4 Model B Rev 1.4  ·  ARM computer",
        "Processor: ARM processor",
        "Cores: 4 physical, 4 threads (2 performance cores)",
        "Memory: 4 GB",
        "Graphics: none found",
        "Hardware video encoders: none found (exports use the processor)",
        "Machine class: Cobbel (lighter machine: Tavrix keeps preview light so it stays smooth)",
    };
    EXPECT_EQ(HardwareProfile::report(facts), expected);
}

TEST_F(HardwareFixture, NothingReadableGivesFallbacks)
{
    const HardwareFacts facts = HardwareProfile::read(root(), "x86_64");
    EXPECT_EQ(facts.modelID, "Computer");
    EXPECT_EQ(facts.cpuName, "x86-64 processor");
    // No file fixes the thread count here, so the test asks for at least 1 and for as many
    // physical cores as threads.
    EXPECT_GE(facts.logicalCores, 1);
    EXPECT_EQ(facts.physicalCores, facts.logicalCores);
    EXPECT_TRUE(facts.gpus.empty());
}

TEST(HardwareReport, ProcessorNameIsTrimmedOfBlanksAndTabs)
{
    HardwareFacts facts;
    facts.cpuName = " \tAMD Ryzen 7 5800X 8-Core Processor \t";
    // Index 1 is the processor line, which follows the model line.
    EXPECT_EQ(HardwareProfile::report(facts)[1], "Processor: AMD Ryzen 7 5800X 8-Core Processor");
}

TEST(HardwareReport, GraphicsKinds)
{
    // Flags are switched on one after another without clearing the earlier ones, so the steps also
    // show which one wins: shared memory over external, external over low power.
    GPUInfo gpu;
    EXPECT_EQ(gpu.kind(), "Graphics card");
    gpu.lowPower = true;
    EXPECT_EQ(gpu.kind(), "Built-in graphics");
    gpu.external = true;
    EXPECT_EQ(gpu.kind(), "External GPU (eGPU)");
    gpu.unified = true;
    EXPECT_EQ(gpu.kind(), "Integrated GPU (shared memory)");
}

TEST(HardwareClass, BoundariesFallIntoTheHigherClass)
{
    const QString cobbel = "Cobbel (lighter machine: Tavrix keeps preview light so it stays smooth)";
    const QString studio = "Studio (solid all-rounder)";
    const QString pro = "Pro (lots of power for many tracks and heavy effects)";
    const QString orvalle = "Orvalle (top-end workstation)";
    // The rows sit on both sides of the limits 8, 16 and 28. Cores count in full, memory adds an
    // eighth of its GiB and graphics memory half of its GB. Having no graphics card takes off 2,
    // one card changes nothing and a second adds 2.
    struct Case {
        int cores;
        double memoryGiB;
        std::vector<GPUInfo> gpus;
        QString label;
    } cases[] = {
        {9, 0, {}, cobbel}, // 9 - 2 = 7
        {10, 0, {}, studio}, // 8
        {17, 7.5, {}, studio}, // 17 + 0.9375 - 2 = 15.94
        {18, 0, {}, pro}, // 16
        {27, 0, {GPUInfo {1, "d", 1.5}}, pro}, // 27 + 0.75 + 0 = 27.75
        {28, 0, {GPUInfo {1, "d", 0.0}}, orvalle}, // 28
        {8, 16, {GPUInfo {1, "d", 32.0 / 3}}, studio}, // 8 + 2 + 5.33 = 15.33
        // Low-power graphics add nothing but still leave n = 0; shared-memory graphics count half.
        {10, 0, {GPUInfo {1, "i", 4.0, true, false, false}}, studio},
        {10, 0, {GPUInfo {1, "i", 4.0, true, false, true}}, studio},
        {9, 0, {GPUInfo {1, "i", 2.0, true, false, true}}, studio}, // 9 + 1 - 2 = 8
        {6, 0, {GPUInfo {1, "a", 0}, GPUInfo {2, "b", 0}}, studio}, // 6 + 2 = 8
    };
    for (const Case& c : cases) {
        HardwareFacts facts;
        facts.physicalCores = c.cores;
        facts.memoryBytes = quint64(c.memoryGiB * GiB);
        facts.gpus = c.gpus;
        // The score is printed on failure because the label alone does not show how far the sum is
        // from a limit.
        EXPECT_EQ(HardwareProfile::classLabel(facts), c.label)
            << "score " << HardwareProfile::classScore(facts);
    }
}

TEST(HardwareEncoders, OnlyFamiliesWithAMatchingDevice)
{
    // libx264 and prores_ks are software encoders and must not be reported, although the first
    // one's line also names H.264.
    const QString listing
        = "Encoders:\n"
          " V..... = Video\n"
          " ------\n"
          " V....D libx264              libx264 H.264 / AVC (codec h264)\n"
          " V....D h264_nvenc           NVIDIA NVENC H.264 encoder (codec h264)\n"
          " V....D h264_vaapi           H.264/AVC (VAAPI) (codec h264)\n"
          " V....D hevc_qsv             HEVC (Intel Quick Sync Video acceleration) (codec hevc)\n"
          " V....D hevc_nvenc           NVIDIA NVENC hevc encoder (codec hevc)\n"
          " V....D prores_ks            Apple ProRes (iCodec Pro) (codec prores)\n"
          " A....D aac                  AAC (Advanced Audio Coding)\n";
    // The three flags are low power, external and shared memory, in this order; the last number is
    // the PCI vendor that ties a device to its encoder families.
    GPUInfo intel {0, "i", 0, true, false, true, 0x8086};
    GPUInfo amd {1, "a", 8, false, false, false, 0x1002};
    GPUInfo nvidia {2, "n", 8, false, false, false, 0x10de};
    EXPECT_EQ(HardwareProfile::encodersFrom(listing, {}), QStringList());
    // The AMD device matches just the VAAPI line, so HEVC, listed here for Quick Sync and NVENC,
    // is left out.
    EXPECT_EQ(HardwareProfile::encodersFrom(listing, {amd}), QStringList {"H.264"});
    EXPECT_EQ(HardwareProfile::encodersFrom(listing, {intel}), (QStringList {"H.264", "HEVC"}));
    // H.264 is offered by both NVENC and VAAPI here but must appear once.
    EXPECT_EQ(HardwareProfile::encodersFrom(listing, {nvidia, amd}), (QStringList {"H.264", "HEVC"}));
    EXPECT_EQ(HardwareProfile::encodersFrom("", {nvidia}), QStringList());
}

TEST(HardwareEncoders, MissingProgramGivesNone)
{
    // The path does not exist, so the program cannot be started; the result must be an empty list
    // even though a GPU is passed in.
    const test::EnvironmentSwitch missing("TX_FFMPEG", QByteArray("/nonexistent/ffmpeg"));
    EXPECT_TRUE(HardwareProfile::probeEncoders({GPUInfo {0, "g", 1}}).isEmpty());
}

} // namespace
} // namespace tx
