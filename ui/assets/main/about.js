// Placeholder until the view is built.
export { render, actions } from './placeholder.js';
