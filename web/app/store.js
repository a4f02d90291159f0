// The page's state and the one way it changes: `update` sets some fields and then
// runs, in the order they were added, the watchers of any field it set. A watcher
// draws part of the page from the state, or starts what a change calls for; it
// may update the state itself, and sees the newest state when it runs.

export function createStore(initial) {
  let state = Object.freeze({ ...initial });
  const watchers = [];
  return {
    get state() {
      return state;
    },
    update(changes) {
      state = Object.freeze({ ...state, ...changes });
      const set = Object.keys(changes);
      for (const { fields, run } of watchers) {
        if (fields.some((field) => set.includes(field))) run(state);
      }
    },
    // Runs `run` with the state after every update that sets one of `fields`.
    watch(fields, run) {
      watchers.push({ fields, run });
    },
  };
}
