// ZELVRHelper: its SDK object, the voice-recognition status callback, and the list of helpers
// through which the callback finds its object.
#include "orvapiM/zel_vr_helper.h"

#include <atomic>
#include <mutex>
#include <string>
#include <new>
#include <vector>

#include "api/trampolines.h"
#include "package/sdk/orv_api.h"
#include "platform/debug/debug_output.h"

namespace orvapiM {

struct ZELVRHelper::State {
  std::unique_ptr<COrvAPI> m_porvAPI;
  std::atomic<bool> m_fInitialized{false};  // read by the SDK's thread
  std::mutex m_callbackLock;  // the callback is set on the caller's thread and raised on the SDK's
  _VRStatus m_vrStatus;
  UserData m_vrStatusUserData;
  DWORD m_dwInstanceIndex = 0;
};

namespace {

// m_VRObjectList: a removed helper leaves its position empty, so indices never move.
struct VRObjectList {
  std::mutex lock;
  std::vector<ZELVRHelper*> objects;
};
VRObjectList& TheVRObjectList() {
  static VRObjectList* const list = new VRObjectList;  // outlives static helpers
  return *list;
}

DWORD AddToList(ZELVRHelper* helper) {
  auto& list = TheVRObjectList();
  std::lock_guard<std::mutex> hold(list.lock);
  list.objects.push_back(helper);
  return static_cast<DWORD>(list.objects.size() - 1);
}

void RemoveFromList(DWORD index, const ZELVRHelper* helper) {
  auto& list = TheVRObjectList();
  std::lock_guard<std::mutex> hold(list.lock);
  if (index < list.objects.size() && list.objects[index] == helper) list.objects[index] = nullptr;
}

// The SDK clears a helper's callbacks, waiting for one that runs, before the helper goes, so
// the object found here outlives the call.
void VRStatusCallback(void* pUserData, LONG lStatus, const WCHAR* pszStatusData) {
  const DWORD index = IndexFromUserData(pUserData);
  ZELVRHelper* helper = nullptr;
  {
    auto& list = TheVRObjectList();
    std::lock_guard<std::mutex> hold(list.lock);
    if (index < list.objects.size()) helper = list.objects[index];
  }
  if (helper != nullptr) helper->VRStatusChanged(lStatus, pszStatusData);
}

void Entry(const char* name) {
  OutputDebugStringA((std::string("+ZELVRHelper::") + name + "\n").c_str());
}
void Exit(const char* name) {
  OutputDebugStringA((std::string("-ZELVRHelper::") + name + "\n").c_str());
}

}  // namespace

ZELVRHelper::ZELVRHelper() : m_state(std::make_unique<State>()) {
  OutputDebugStringA("+ZELVRHelper::ZELVRHelper()\n");
  m_state->m_dwInstanceIndex = AddToList(this);
  OutputDebugStringA("-ZELVRHelper::ZELVRHelper()\n");
}

ZELVRHelper::~ZELVRHelper() {
  Uninitialize();
  RemoveFromList(m_state->m_dwInstanceIndex, this);
}

std::uint32_t ZELVRHelper::InstanceIndex() const { return m_state->m_dwInstanceIndex; }

ZEL_VR_RETCODE ZELVRHelper::Initialize(_VRStatus vrStatus, const UserData& userData) {
  Entry("Initialize");
  State& s = *m_state;
  ZEL_VR_RETCODE result = ZEL_VR_SUCCESS;
  if (s.m_porvAPI == nullptr) {
    try {
      s.m_porvAPI = std::make_unique<COrvAPI>();
    } catch (const std::bad_alloc&) {
      Exit("Initialize");
      return m_dwLastError = ZEL_VR_OUTOFMEMORY;
    }
  }
  // Connecting a connected object changes nothing; one that was refused tries again.
  m_dwExtendedError = s.m_porvAPI->ConnectToServer(TRUE, 60, FALSE, FALSE);
  if (m_dwExtendedError != ORV_SUCCESS)
    result = ZEL_VR_ERRORCONNECTINGTOSERVER;
  else
    s.m_porvAPI->SetOnVRStatusCallback(VRStatusCallback, IndexAsUserData(s.m_dwInstanceIndex));
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_vrStatus = std::move(vrStatus);
    s.m_vrStatusUserData = userData;
  }
  s.m_fInitialized = true;
  Exit("Initialize");
  return m_dwLastError = result;
}

ZEL_VR_RETCODE ZELVRHelper::PerformVROperation(ZEL_VR_OPERATIONS operation) {
  Entry("PerformVROperation");
  State& s = *m_state;
  m_dwExtendedError =
      s.m_porvAPI != nullptr ? s.m_porvAPI->PerformVROperation(operation) : ORV_ERROR_NOT_CONNECTED;
  Exit("PerformVROperation");
  return m_dwLastError = ZEL_VR_SUCCESS;
}

ZEL_VR_RETCODE ZELVRHelper::Uninitialize() {
  Entry("Uninitialize");
  State& s = *m_state;
  if (s.m_fInitialized) {
    if (s.m_porvAPI != nullptr) s.m_porvAPI->ClearAllCallbacks();
    s.m_porvAPI.reset();
    s.m_fInitialized = false;
  }
  Exit("Uninitialize");
  return m_dwLastError = ZEL_VR_SUCCESS;
}

void ZELVRHelper::VRStatusChanged(std::int32_t lStatus, const char16_t* statusData) {
  Entry("VRStatusChanged");
  State& s = *m_state;
  _VRStatus callback;
  UserData userData;
  if (s.m_fInitialized.load()) {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_vrStatus;
    userData = s.m_vrStatusUserData;
  }
  Exit("VRStatusChanged");
  // Last: the caller's callback may destroy this helper.
  if (callback) callback(lStatus, statusData != nullptr ? std::u16string(statusData) : std::u16string(), userData);
}

}  // namespace orvapiM
