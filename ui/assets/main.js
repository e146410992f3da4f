// Main window page: the frame and its views.
import { start } from './main/frame.js';

start();
