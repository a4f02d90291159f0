// The launcher's status record: read with every member checked, and polled every
// 1500 ms while the shell is shown.
import { INCOMPLETE_REPLY, isObject } from "./request.js";

export const POLL_INTERVAL_MS = 1500;
export const LOST_CONNECTION = "Потеряна связь с лаунчером. Перезапустите лаунчер.";

const BUSY_STATES = new Set(["installing", "starting", "running"]);
const WORKING_STATES = new Set(["installing", "starting"]);

// The launcher has a job or a game: no new action starts.
export const isBusy = (state) => BUSY_STATES.has(state);
// A job that shows its progress.
export const isWorking = (state) => WORKING_STATES.has(state);

// The activity of a status, with every member checked for its type.
export function readActivity(status) {
  const activity = isObject(status?.activity) ? status.activity : {};
  const download = isObject(activity.download) ? activity.download : null;
  const number = (value) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
  return {
    state: typeof activity.state === "string" ? activity.state : "idle",
    message: typeof activity.message === "string" ? activity.message : "",
    progress: number(activity.progress),
    download: download && {
      received: number(download.received),
      total: number(download.total),
      bytesPerSecond: download.bytesPerSecond,
    },
  };
}

// `onStatus(status, first)` runs for each new status before it is stored;
// `first` is true for the first one of the page load.
export function createStatusPoll({ window, store, requests }, { onStatus }) {
  let lastKey = "";
  let timer = null;

  // Asks for the status and stores it, with `changes` set in the same update.
  async function refresh(changes = {}) {
    const status = await requests.api("/api/desktop/status");
    if (!isObject(status)) throw new Error(INCOMPLETE_REPLY);
    const activity = readActivity(status);
    const key = activity.state + activity.message;
    // A message of the page's own lasts until the launcher's state or message changes.
    const cleared = key !== lastKey ? { localError: "" } : {};
    lastKey = key;
    onStatus(status, store.state.status === null);
    store.update({ ...changes, ...cleared, status });
  }

  // Polls now and every 1500 ms, until the first failure.
  function start() {
    stop();
    const poll = () =>
      refresh().catch(() => {
        stop();
        store.update({ localError: LOST_CONNECTION });
      });
    poll();
    timer = window.setInterval(poll, POLL_INTERVAL_MS);
  }

  function stop() {
    if (timer !== null) window.clearInterval(timer);
    timer = null;
  }

  return { refresh, start, stop };
}
