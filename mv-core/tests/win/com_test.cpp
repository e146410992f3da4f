#include "mv-core/src/win/com.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

namespace mv_core::win {
namespace {

// A COM object that counts its references and answers for IUnknown only.
class Counted final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    ULONG references = 1;  // the creator's
};

static_assert(!std::is_copy_constructible_v<ComPtr<IUnknown>>);

TEST(ComPtr, HoldsExactlyTheReferencesItWasGiven) {
    Counted object;
    {
        auto adopted = ComPtr<IUnknown>::adopt(&object);  // the creator's reference
        EXPECT_EQ(object.references, 1u);
        auto shared = ComPtr<IUnknown>::share(&object);
        EXPECT_EQ(object.references, 2u);

        ComPtr<IUnknown> moved(std::move(shared));
        EXPECT_FALSE(shared);
        EXPECT_EQ(object.references, 2u);
        ComPtr<IUnknown> asked;
        EXPECT_EQ(moved.as(IID_IUnknown, asked), S_OK);
        EXPECT_EQ(object.references, 3u);
        ComPtr<IUnknown> refused;
        EXPECT_EQ(moved.as(IID_IStream, refused), E_NOINTERFACE);
        EXPECT_FALSE(refused);

        asked = std::move(moved);  // the reference asked for goes
        EXPECT_EQ(object.references, 2u);
        *asked.put() = nullptr;  // a call writing a new one released the old first
        EXPECT_EQ(object.references, 1u);
        IUnknown* given = adopted.release();
        EXPECT_EQ(given, &object);
    }
    EXPECT_EQ(object.references, 1u);  // released by no one: it was given up
    auto last = ComPtr<IUnknown>::adopt(&object);
    last.reset();
    EXPECT_EQ(object.references, 0u);
}

// The thread's apartment, or the error when it is in none.
HRESULT apartment_of_thread(APTTYPE& type) {
    APTTYPEQUALIFIER qualifier{};
    return CoGetApartmentType(&type, &qualifier);
}

TEST(ComApartment, LeavesTheThreadAsItFoundIt) {
    std::thread([] {
        APTTYPE type{};
        {
            const ComApartment outer(kSingleThreadedApartment);
            EXPECT_TRUE(outer.joined());
            {
                const ComApartment inner(kSingleThreadedApartment);  // nested: counted
                EXPECT_TRUE(inner.joined());
                EXPECT_FALSE(inner.other_model());
            }
            ASSERT_EQ(apartment_of_thread(type), S_OK);
            EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA);  // the first one is main
        }
        EXPECT_EQ(apartment_of_thread(type), CO_E_NOTINITIALIZED);
    }).join();

    std::thread([] {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            const ComApartment apartment(kSingleThreadedApartment);
            EXPECT_FALSE(apartment.joined());
            EXPECT_TRUE(apartment.other_model());
        }
        // The thread's own apartment was not left for it.
        APTTYPE type{};
        EXPECT_EQ(apartment_of_thread(type), S_OK);
        EXPECT_EQ(type, APTTYPE_MTA);
        CoUninitialize();
    }).join();
}

}  // namespace
}  // namespace mv_core::win
